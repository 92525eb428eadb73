// The named settings of the reader and their built-in defaults, for every
// module that reads one with getval(NAME, default).  A null default means
// "no default".  Templates that are shell commands are expanded by
// shell_interp, which quotes every path, group name and header they take in.
#pragma once

namespace vonk::dflt {

inline constexpr const char* ATTRIBUTION = "In article %i,%?%)f <%>f> wrote:";
inline constexpr const char* CANCEL = "inews -h <%h";
inline constexpr const char* EDITOR = "/usr/bin/vi";
inline constexpr const char* EXSAVER = "tail +%Bc %A | %e";
inline constexpr const char* FORWARDMSG = "------- start of forwarded message -------";
inline constexpr const char* FORWARDMSGEND = "------- end of forwarded message -------";
inline constexpr const char* FORWARDPOSTER = "QUOTECHARS=%I Ruvmail -h %h";
inline constexpr const char* MAILPOSTER = "QUOTECHARS=%I Ruvmail -h %h";
inline constexpr const char* NEWSPOSTER = "QUOTECHARS=%I Zetpost -h %h";
inline constexpr const char* PAGER = "more";
inline constexpr const char* KILLGLOBAL = "%p/KILL";
inline constexpr const char* KILLLOCAL = "%p/%c/KILL";
inline constexpr const char* LOCALTIMEFMT = "%a %b %d %X %Z %Y";
inline constexpr const char* MAILCALL = "(Mail) ";
inline constexpr const char* MAILFILE = "/var/spool/mail/%L";
inline constexpr const char* MBOXSAVER =
    "%X/mbox.saver %A %P %c %a %B %C \"%b\" \"From %t %`LANG= date`\"";
inline constexpr const char* NORMSAVER = "%X/norm.saver %A %P %c %a %B %C \"%b\"";
inline constexpr const char* PIPESAVER = "%(%B=^0$?<%A:tail +%Bc %A |) %b";
inline constexpr const char* UNSHAR = "/bin/sh";
inline constexpr const char* SAVEDIR = "%p";
inline constexpr const char* SAVENAME = "%^C";
inline constexpr const char* MIMESHOW = "metamail %A";
inline constexpr const char* MODSTRING = " (moderated)";
inline constexpr const char* NOPOSTRING = " (no posting)";
inline constexpr const char* ORGANIZATION = "/etc/organization";
inline constexpr const char* NCLIP = "///"; // meaning unset
inline constexpr const char* SADISPLAY = "26";
inline constexpr const char* SAMODE = "9";      // article scan
inline constexpr const char* SAMODE_LOOP = "0"; // scan loop
inline constexpr const char* SCANVI = "-1";
inline constexpr const char* SVDISPLAY = "15";
inline constexpr const char* SVMODE = "5";
inline constexpr const char* SAVESCOREFILE = "%p/savedscores";
inline constexpr const char* SCOREDIR = "%p/scores";
inline constexpr const char* SCOREMODE = "1";       // scoring
inline constexpr const char* SCOREMODE_SAVED = "0"; // saved scores
inline constexpr const char* SCANGROUPS = "%p/scangroups";
inline constexpr const char* SCANHELP = "%X/help/top";
inline constexpr const char* SELECTCHARS = "abdefgijlorstuvwxyz1234567890BCFGIKVW";
inline constexpr const char* JUPMACRO = "%./.jupmac";
inline constexpr const char* RUVMACRO = "%./.ruvmac";
inline constexpr const char* VONKARROWLEVEL = "0";
inline constexpr const char* VONKBG = "FALSE";
inline constexpr const char* VONKXMOUSE = "0";
inline constexpr const char* XTERMMOUSE = "-";
inline constexpr const char* VONKRC = "%./.vonkrc";
inline constexpr const char* USEVONKRC = "0";
inline constexpr const char* VERIFY_PGP = "///";   // meaning unset
inline constexpr const char* VERIFY_RIPEM = "///"; // meaning unset
inline constexpr const char* WRITE_LESS = "FALSE";
inline constexpr const char* YOUSAID = "In article %i you write:";
// the header files of answers, posts, cancels and supersedes
inline constexpr const char* MAILHEADER =
    "To: %t\nSubject: %(%i=^$?:Re: %S\n%(%{REPLYTO}=^$?:Reply-To: %{REPLYTO}\n)Newsgroups: "
    "%n\nIn-Reply-To: %i)\n%(%[references]=^$?:References: %[references]\n)Organization: "
    "%o\nCc: \nBcc: \n\n";
inline constexpr const char* FORWARDHEADER =
    "To: %\"\n\nTo: \"\nSubject: %(%i=^$?:%[subject] (fwd\\)\n%(%{REPLYTO}=^$?:Reply-To: "
    "%{REPLYTO}\n)Newsgroups: %n\nIn-Reply-To: %i)\n%(%[references]=^$?:References: "
    "%[references]\n)Organization: %o\nCc: \nBcc: \n\n";
inline constexpr const char* NEWSHEADER =
    "%(%[followup-to]=^$?:%(%[followup-to]=^%n$?:X-ORIGINAL-NEWSGROUPS: %n\n))Newsgroups: "
    "%(%F=^$?%C:%F)\nSubject: %(%S=^$?%\"\n\nSubject: \":Re: %S)\nSummary: \nExpires: "
    "\n%(%R=^$?:References: %R\n)Sender: \nFollowup-To: \n%(%{REPLYTO}=^$?:Reply-To: "
    "%{REPLYTO}\n)Distribution: %(%i=^$?%\"Distribution: \":%D)\nOrganization: %o\nKeywords: "
    "%[keywords]\nCc: %(%F=poster?%t:%(%F!=@?:%F))\n\n";
inline constexpr const char* CANCELHEADER =
    "Newsgroups: %n\nSubject: cancel\nControl: cancel %i\nDistribution: %D\n\n%i was cancelled "
    "from within jup.\n";
inline constexpr const char* SUPERSEDEHEADER =
    "Newsgroups: %n\nSubject: %S\nSummary: %[summary]\nExpires: %[expires]\nReferences: "
    "%[references]\nSupersedes: %i\nSender: %[sender]\nFollowup-To: %[followup-to]\nDistribution: "
    "%D\nOrganization: %o\nKeywords: %[keywords]\n\n";
// no default: AUTOSUBSCRIBE, AUTOUNSUBSCRIBE, FIRSTLINE, HIDELINE, PAGESTOP,
// SUBJLINE, GROUPDEFAULT, NEWSORG, SVNOFOLLOW, SHELL, STARTCMD, BG_GROUPS;
// DOTDIR defaults to the home directory, VISUAL to EDITOR, HELPPAGER and
// SCANPAGER to PAGER, NAME to the user's full name.

} // namespace vonk::dflt
