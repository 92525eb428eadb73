// Help pages: a heading in standout, then key-and-description lines, the
// paged output stopping at the first block a key or q ended.
#include "help.h"

#include "common.h"
#include "macro.h"
#include "rcstuff.h"
#include "ruv.h"
#include "term.h"

#include <initializer_list>

namespace vonk {

namespace {

// A page of alternating headings (kind 1) and blocks (kind 0).
struct Block {
    // Handed to print_lines as its second argument, so it sets how the whole text is printed. A
    // heading and its list therefore have to be separate blocks.
    int kind;
    // Not owned: the pages below pass string literals, which live as long as the program. Adjacent
    // literals join into one text, so a comma between two lines of a list would end the text there
    // and break the block. Each line carries its own newline, and a tab parts the key from its
    // description.
    const char* text;
};

// Prints the blocks in the order given and returns 0 when all of them were shown, or else the
// first nonzero result of print_lines. The list is built by the caller's expression and lives
// until this call returns, so it must not be kept for later.
int show(std::initializer_list<Block> blocks) {
    // Called once for the whole page and not again between blocks, so headings and lists run on as
    // one piece of paged output.
    page_init();
    // A nonzero result leaves at once, so the blocks behind it are not started. It is passed on
    // unchanged, which lets the caller act on the very value that print_lines gave. Stopping
    // inside a block is up to print_lines; this loop only decides between blocks.
    for (const Block& b : blocks)
        if (int r = print_lines(b.text, b.kind)) return r;
    return 0;
}

} // namespace

// The text is fixed and is not drawn from the code that handles the keys, so a changed pager
// command has to be changed here by hand as well. The same holds for all the pages below.
int help_page() {
    // Three headings, each followed by its list. The last list names only keys; their descriptions
    // are in help_art, so a key added here needs its entry there. A caret before a letter, as in
    // ^R, is two ordinary characters standing for the control key, and no control character is put
    // into the text.
    return show({
        {1, "Paging commands:\n"},
        {0, "SP\tDisplay the next page.\n"
            "x\tDisplay the next page decrypted (rot13).\n"
            "d\tDisplay half a page more.\n"
            "CR\tDisplay one more line.\n"
            "^R,v,^X\tRestart the current article (v=with full header, ^X=rot13).\n"
            "b\tBack up one page.\n"
            "^E\tDisplay the last page of the article.\n"
            "^L,X\tRefresh the screen (X=rot13).\n"
            "_C\tSwitch the character-set conversion.\n"
            "t\tDisplay the entire article tree and all its subjects.\n"
            "g pat\tGo to (search forward within the article for) pattern.\n"
            "G\tSearch again for the current pattern within the article.\n"
            "^G\tSearch for the next line beginning with \"Subject:\".\n"
            "TAB\tSearch for the next line beginning with a different character.\n"
            "q\tQuit the pager, go to the end of the article.\n"
            "j\tJunk this article (mark it read).  Goes to the end of the article.\n"},
        {1, "The following commands skip the rest of the current article, then behave\n"
            "just as if typed to the 'What next?' prompt at the end of the article:\n"},
        {0, "n\tScan forward for the next unread article.\n"
            "N\tGo to the next article.\n"
            "^N\tScan forward for the next unread article with the same title.\n"
            "p,P,^P\tSame as n,N,^N, only going backwards.\n"
            "-\tGo to the previously displayed article.\n"
            "<,>\tGo to the previous/next selected thread.\n"
            "\t(All threads with unread news count as selected when none is.)\n"
            "[,]\tGo to the article's parent/child (left/right arrow).\n"
            "(,)\tGo to the article's previous/next sibling (up/down arrow).\n"
            "{,}\tGo to the tree's root/leaf.\n"
            "H\tEnter the help scan mode.\n"
            ";\tEnter the article scan mode.\n"
            "\tScoring commands are enabled: type h at the end of an article for them.\n"},
        {1, "The following commands also take you to the end of the article.\n"
            "Type h at end of article for a description of these commands:\n"},
        {0, "\t# $ & / = ? c C f F k K ^K J , m M number e r R ^F s S u v w W Y ^ |\n"
            "\t(To return to the middle of the article after one of these commands, type ^L.)\n"},
    });
}

// Some commands appear both here and in help_page with their own wording, such as t, ^E and j. The
// two texts share nothing, so a change to such a command has to be made in both.
int help_art() {
    // One heading and one long list, so show has just one place to stop between blocks, and
    // leaving in the middle of the list rests on print_lines. Where a command is too wide for the
    // key column, its description starts on the next line after a tab, as with the range form.
    // Braces mark parts that can be repeated there, but in the entry "{,}" they are the keys
    // themselves. The pattern form refers back to the range form for its valid commands, so that
    // list is kept in one entry.
    return show({
        {1, "Article Selection commands:\n"},
        {0, "n,SP\tFind the next unread article (follows the discussion tree).\n"
            "N\tGo to the next article.\n"
            "^N\tScan forward for the next unread article with the same subject.\n"
            "p,P,^P\tSame as n,N,^N, only going backwards.\n"
            "_N,_P\tGo to the next/previous article numerically.\n"
            "-\tGo to the previously displayed article.\n"
            "<,>\tGo to the previous/next selected thread.\n"
            "[,]\tGo to the article's parent/child.\n"
            "(,)\tGo to the article's previous/next sibling.\n"
            "{,}\tGo to the tree's root/leaf.\n"
            "t\tDisplay the entire article tree and all its subjects.\n"
            "number\tGo to the specified article.\n"
            "range{,range}:command{:command}\n"
            "\tApply one or more commands to one or more ranges of articles.\n"
            "\tRanges are of the form: number | number-number.  You may use . for\n"
            "\tthe current article, and $ for the last article.\n"
            "\tValid commands are: e, j, m, M, s, S, t, T, |, +, ++, -, and --.\n"
            ":cmd\tPerform a command on all the selected articles.\n"
            "::cmd\tPerform a command on all the unselected articles.\n"
            ":.cmd\tPerform a command on the current thread or its selected articles.\n"
            "::.cmd\tPerform a command on the unselected articles in the current thread.\n"
            "/pattern/modifiers\n"
            "\tScan forward for the next article with the pattern in its subject.\n"
            "?pattern?modifiers\n"
            "\tScan backward for the previous article with the pattern in its subject.\n"
            "\tModifiers: f = scan From lines, h = scan whole headers,\n"
            "\ta = scan whole articles, r = include read articles,\n"
            "\tc = case-sensitive, t = start from the top of the group.\n"
            "/pattern/modifiers:command{:command}\n"
            "\tApply one or more commands to the set of articles matching pattern.\n"
            "\tUse a K modifier to save the entire command in the KILL file for\n"
            "\tthis newsgroup.  Commands m and M, if first, imply an r modifier.\n"
            "\tValid commands are the same as for the range command.\n"
            "f,F\tSubmit a followup article (F = include this article).\n"
            "r,R\tReply through the net (R = include this article).\n"
            "^F\tForward this article through the mail.\n"
            "e dir{|command}\n"
            "\tExtract a shell archive, uuencoded or shipped file to dir, or\n"
            "\tpipe the data after a cut line through command.\n"
            "s ...\tSave to file or pipe via sh.\n"
            "S ...\tSave via the preferred shell.\n"
            "w,W\tLike s and S but save without the header.\n"
            "| ...\tSame as s|...\n"
            "C\tCancel this article, if yours.\n"
            "^R,v\tRestart the article (v = verbose header).\n"
            "^X\tRestart the article, rot13 decrypted.\n"
            "_C\tSwitch the character-set conversion.\n"
            "c\tCatch up (mark all articles as read).\n"
            "b\tBack up one page.\n"
            "^E\tDisplay the last page of the article.\n"
            "^L\tRefresh the screen.  You can get back to the pager with this.\n"
            "X\tRefresh the screen, rot13 decrypted.\n"
            "^\tGo to the first unread article.  Disables subject search mode.\n"
            "$\tGo to the end of the newsgroup.  Disables subject search mode.\n"
            "#\tPrint the last article number.\n"
            "&\tPrint the current values of the command-line switches.\n"
            "&switch {switch}\n"
            "\tSet or unset more switches.\n"
            "&&\tPrint the current macro definitions.\n"
            "&&def\tDefine a new macro.\n"
            "j\tJunk this article (mark it read).  Stays at the end of the article.\n"
            "m\tMark the article as still unread.\n"
            "M\tMark the article unread upon exiting the newsgroup or Y.\n"
            "Y\tYank back articles marked with M.\n"
            "k\tMark the articles with the current subject or thread as read.\n"
            "K\tLike k, and save the command in the KILL file.\n"
            ",\tMark the article and its replies as read.\n"
            "J\tJunk the entire thread.\n"
            "T\tMemorize the thread in the KILL file.\n"
            "A\tMemorize the subject in the KILL file.\n"
            "^K\tEdit the local KILL file.\n"
            "u\tUnsubscribe from the subject or thread.\n"
            "U\tMark articles unread: +, the subject or thread, or the whole group.\n"
            "x\tToggle rot13 decryption of the article.\n"
            "+\tEnter the selector.\n"
            "=\tList the subjects in the newsgroup.\n"
            "H\tEnter the help scan mode.\n"
            ";\tEnter the article scan mode.\n"
            "!cmd\tShell escape.\n"
            "q\tQuit this newsgroup for now.\n"
            "Q\tQuit newsgroup, staying at the current newsgroup.\n"},
    });
}

// Takes the choice as an argument instead of reading the reader's position, so either form of the
// page can be asked for directly; help_ng makes the choice from the current position. Returns the
// first nonzero result of the page or of the key wait, and 0 once the macros have been shown.
int help_ng_for(bool on_group) {
    // The list of blocks has a fixed number of entries, so the choice is made inside the second
    // one: commands that need a newsgroup to act on, such as y and u, are given only when on_group
    // is true. The general commands follow in a block of their own without a heading, so both
    // parts read as one list.
    int r = show({
        {1, "Newsgroup Selection commands:\n"},
        {0, on_group ? "y\tDo this newsgroup now.\n"
                       "SP\tDo this newsgroup, executing the default command listed in [].\n"
                       ".cmd\tDo this newsgroup, executing cmd as the first command.\n"
                       "H\tEnter the help scan mode.\n"
                       ";\tEnter the article scan mode for this newsgroup.\n"
                       ":\tEnter the group scan mode.\n"
                       "+\tEnter this newsgroup through the selector.\n"
                       "=\tStart this newsgroup, but list the subjects before reading articles.\n"
                       "U\tEnter this newsgroup by way of the \"Set unread?\" prompt.\n"
                       "u\tUnsubscribe from this newsgroup.\n"
                     : ""},
        {0, "t\tToggle the newsgroup between threaded and unthreaded reading.\n"
            "c\tCatch up (mark all articles as read).\n"
            "A\tAbandon read/unread changes to this newsgroup since the program started.\n"
            "n\tGo to the next newsgroup with unread news.\n"
            "N\tGo to the next newsgroup.\n"
            "p\tGo to the previous newsgroup with unread news.\n"
            "P\tGo to the previous newsgroup.\n"
            "-\tGo to the previously displayed newsgroup.\n"
            "1\tGo to the first newsgroup.\n"
            "^\tGo to the first newsgroup with unread news.\n"
            "$\tGo to the end of the newsgroups list.\n"
            "g name\tGo to the named newsgroup.  Subscribe to new newsgroups this way too.\n"
            "/pat\tSearch forward for a newsgroup matching pattern.\n"
            "?pat\tSearch backward for a newsgroup matching pattern.\n"
            "\t(Use * and ? style patterns.  Append r to include read newsgroups.)\n"
            "l pat\tList unsubscribed newsgroups containing pattern.\n"
            "m name\tMove the named newsgroup somewhere else (no name moves the current).\n"
            "o pat\tOnly display newsgroups matching pattern.  Omit pat to unrestrict.\n"
            "O pat\tLike o, but skip empty groups.\n"
            "a pat\tLike o, and also scan for unsubscribed newsgroups matching pattern.\n"
            "L\tList the current state of the newsgroup list.\n"
            "&\tPrint the current command-line switch settings.\n"
            "&switch {switch}\n"
            "\tSet (or unset) more command-line switches.\n"
            "&&\tPrint the current macro definitions.\n"
            "&&def\tDefine a new macro.\n"
            "!cmd\tShell escape.\n"
            "q\tQuit the program.\n"
            "x\tQuit, restoring the .newsrc to its state at the start.\n"
            "^K\tEdit the global KILL file.  Use commands like /pattern/j to suppress\n"
            "\tpattern in every newsgroup.\n"
            "v\tPrint the version and the address for reporting bugs.\n"
            "e\tEnter the configuration menu.\n"},
    });
    // The page was ended early: the key wait and the macros are skipped, and the caller gets the
    // result.
    if (r) return r;
    // Comes between the page and the macro list, so the macros do not follow until this returns. A
    // nonzero result here ends the help just as one from the page does.
    r = get_anything();
    if (r) return r;
    // Reached only when both steps before it gave 0. It comes last because the macros are not part
    // of the blocks and are printed by their own function, outside show.
    show_macros();
    // show_macros has no part in the result: once it has been called, the help counts as shown to
    // the end.
    return 0;
}

int help_ng() {
    // Positions below nextrcline are newsgroups, and one equal to it lies past the last. With 12
    // lines, 0 to 11 give the full page, while 12 leaves out the commands for a current newsgroup.
    // With no lines at all, position 0 already counts as past the end.
    return help_ng_for(top_state().ng < newsrc_state().nextrcline);
}

// Takes no arguments and returns int like the other pages, which is also the form in which
// help_init stores it. Since it can be called through that pointer, a change of its signature has
// to be matched there.
int help_subs() {
    // The letters are listed without the percent sign that introduces them in use: the entry C is
    // typed as %C. The second list has no heading and covers the modifiers, which go between the
    // percent sign and the letter. Its examples belong together: for the group rec.humor, %^C
    // capitalizes the first letter and gives Rec.humor, while %_c takes the directory form and
    // gives rec/Humor. The doubled backslash in the source shows as one.
    return show({
        {1, "Valid substitutions are:\n"},
        {0, "a\tCurrent article number\n"
            "A\tFull name of the current article file\n"
            "b\tDestination of the last save command, often a mailbox\n"
            "B\tBytes to skip to get to the body of the article\n"
            "c\tCurrent newsgroup, directory form\n"
            "C\tCurrent newsgroup, dot form\n"
            "d\tFull name of the newsgroup directory\n"
            "D\tDistribution line from the current article\n"
            "e\tThe last command executed to extract data from an article\n"
            "E\tThe last extraction directory\n"
            "f\tWho the current article is from\n"
            "F\tNewsgroups to followup to (from Newsgroups and Followup-To)\n"
            "h\tName of the header file to pass to the mail or news poster\n"
            "H\tHost name (your machine's name)\n"
            "i\tMessage-I.D. line from the current article, with <>\n"
            "I\tReference indicator mark (see -F switch)\n"
            "l\tName of the news administrator, often usenet\n"
            "L\tLogin name (yours)\n"
            "m\tThe current mode: i=init, n=newsgroup, t=thread, a=article, p=pager,\n"
            "\tu=unread, A=Add, C=Catchup, D=Delete-bogus, M=Mailbox, R=Resubscribe\n"
            "M\tNumber of articles marked with M\n"
            "n\tNewsgroups from the current article\n"
            "N\tFull name (yours)\n"
            "o\tOrganization (yours)\n"
            "O\tOriginal working directory (where you ran the reader from)\n"
            "p\tYour private news directory (from -d)\n"
            "P\tPublic news spool directory\n"
            "r\tLast reference (parent article id)\n"
            "R\tReferences list for a followup article\n"
            "s\tSubject, with all Re's and (nf)'s stripped off\n"
            "S\tSubject, with one Re stripped off\n"
            "t\tNew To line derived from the From and Reply-To lines\n"
            "T\tWhere to find the distribution list\n"
            "u\tNumber of unread articles\n"
            "U\tNumber of unread articles not counting the current article\n"
            "v\tNumber of unselected articles not counting the current article\n"
            "W\tThe thread directory root\n"
            "x\tThe news library directory\n"
            "X\tThe reader's library directory\n"
            "z\tLength of the current article in bytes\n"
            "Z\tNumber of selected threads\n"
            "~\tYour home directory\n"
            ".\tDirectory containing the \"dot\" files\n"
            "#\tA counter in multi-article saves\n"
            "$\tCurrent process number\n"
            "/\tLast search string\n"
            "ESC\tRun the preceding command through % interpretation\n"},
        {0, "Put ^ in the middle to capitalize the first letter: %^C = Rec.humor\n"
            "Put _ in the middle to capitalize the last component: %_c = rec/Humor\n"
            "Put \\ in the middle to quote regexp and % characters in the resulting string\n"
            "Put :FMT in the middle to format the result printf-style:  %:-30.30t\n"},
    });
}

// Covers the selector in all its forms, so some entries describe a choice between them: S and =
// change what is listed, and O notes that the article selector and the subject or thread selectors
// keep separate defaults. A command that works in just one form needs that said in its own entry.
int help_select() {
    // A comma normally separates two keys for the same command, so the comma key itself is put in
    // quotes, as in "k, ','". In the entry for m the three backslashes are two escapes: the first
    // two give the backslash key, and the third with the t gives the tab before the description.
    // Removing one of them would lose either the key or the column.
    return show({
        {1, "Selection commands:\n"},
        {0, "a-z,0-9\tSelect/deselect the indicated item by its letter or number.\n"
            "\tMany of the alpha letters are omitted for the following commands.\n"
            "SP\tPerform the default command (usually > or Z).\n"
            "CR\tStart reading.  Selects the current item if nothing is selected.\n"
            "Z,TAB\tStart reading.  If nothing is selected, read all unread articles.\n"
            ".\tToggle the current item's selection.\n"
            "*\tSame as '.' except that it affects all items with the same subject.\n"
            "H\tEnter the help scan mode.\n"
            ";\tEnter the article scan mode on the selection.\n"
            "#\tRead only the current item, skipping the selection.\n"
            "k, ','\tMark the current item as killed.\n"
            "m, \\\tUnmark the current item.\n"
            "-\tSet a range, as in d - f.  Repeats the last marking action.\n"
            "@\tToggle the selection of all visible items.\n"
            "M\tMark the current item's articles as read, and return them on exit.\n"
            "Y\tYank back and select articles marked to return via M.\n"
            "E\tToggle exclusion of unselected items from the display.\n"
            "n, ]\tMove down to the next item (try the down arrow).\n"
            "p, [\tMove up to the previous item (try the up arrow).\n"
            "<, >\tGo to the previous/next page (try the arrows).\n"
            "^, $\tGo to the first/last page.\n"
            "S\tSet what the selector shows: threads, subjects, or articles.\n"
            "\tIf the group is unthreaded, choosing threads will thread it.\n"
            "=\tToggle between the article and the thread/subject selector.\n"
            "O\tSet the order of the items (the article and the subject/thread\n"
            "\tselectors keep separate defaults).\n"
            "R\tReverse the current order.\n"
            "L\tSwitch the display style: short without authors, medium or long with.\n"
            "U\tSwitch between selecting unread and read articles.\n"
            "X\tMark all unselected articles as read and start reading.\n"
            "D\tMark unselected articles on this page as read.  Start reading if\n"
            "\tsomething is selected, else go to the next page.\n"
            "J\tJunk all selected articles (mark them read).\n"
            "c\tCatch up without chasing cross-references.\n"
            "A\tAdd a memorized subject selection or kill to the KILL file.\n"
            "T\tAdd a memorized thread selection or kill to the KILL file.\n"
            "^K\tEdit the local KILL file.\n"
            "N,P\tLeave the group as is and go to the next/previous group.\n"
            "q,Q\tQuit the selector (Q quits the group too).\n"
            "/,?\tSearch the subjects forward/backward.\n"
            "!cmd\tShell escape.\n"
            "&,&&\tSwitches and macros, as in the other levels.\n"},
    });
}

// help_scanvirt refers to this page for X, D and J instead of describing them again, so a changed
// meaning of those entries changes what that page tells the user as well.
int help_scanart() {
    // Two headings with a list each. Ending the output in the first list also drops the scoring
    // heading, so no heading is left standing without its list. The entry for adding a score rule
    // has the double quote as its key, which needs the backslash in the source. The text forms
    // such as "gtext" are a key with the search text typed directly after it.
    return show({
        {1, "Article scan commands:\n"},
        {0, "SP,CR\tShow the article (marked articles first).\n"
            "r\tRead the pointed-to article, then the marked ones.\n"
            "n, ]\tMove to the next article (down arrow).\n"
            "p, [\tMove to the previous article (up arrow).\n"
            "^N,^P\tMove to the next/previous article with the same subject.\n"
            ">, <\tGo to the next/previous page.\n"
            "t, b\tGo to the top/bottom of the page.\n"
            "T or ^\tGo to the top of all articles.\n"
            "B or $\tGo to the bottom of all articles.\n"
            "N, P\tGo to the next/previous group.\n"
            "^L,^R\tRedraw the screen.\n"
            "j\tJunk the article (mark it read).\n"
            "k\tJunk the following articles with the same subject.\n"
            "m\tMark or unmark the article.\n"
            "M\tToggle the mark on the following articles with the same subject.\n"
            "X\tJunk all unmarked articles.\n"
            "D\tJunk the unmarked articles on this page.\n"
            "J\tJunk the marked articles on this page.\n"
            "e\tExtract the marked articles (shar, ship, uuencode; multipart files\n"
            "\tin order, without an order check).\n"
            "E\tEnd or examine the last extracted file.\n"
            "s\tSelect the article for the zoom mode.\n"
            "S\tSelect the following articles with the same subject.\n"
            "z\tEnter or leave the zoom mode (only selected articles shown).\n"
            "Z\tClear the zoom selections.\n"
            "+\tEnter the thread selector (threaded groups).\n"
            "!cmd\tShell escape.\n"
            "&,&&\tSwitches and macros.\n"
            "h\tThis help.\n"
            "H\tEnter the help scan mode.\n"
            "q\tQuit the group, go to the next.\n"
            "Q\tLeave the scan mode and read from the pointed-to article.\n"
            "c\tCatch up.\n"
            "/text\tSearch forward in the descriptions.\n"
            "?text\tSearch backward in the descriptions.\n"
            "gtext\tSearch with wrap-around (case-insensitive; leading blanks ignored).\n"
            "f\tToggle subject following.\n"
            "F\tToggle folding (only the first article of each subject).\n"
            "U\tToggle between unread and unread+read articles.\n"
            "TAB\tToggle the thread count.\n"
            "a\tToggle the authors.\n"
            "#\tToggle the article numbers.\n"},
        {1, "Scoring commands:\n"},
        {0, "K num\tKill the articles scoring at or below the number.\n"
            "\"\tAdd a rule to a score file.\n"
            "O\tToggle the order by score.\n"},
    });
}

// Several lines here are repeated word for word in help_scanhelp, among them the movement, page
// and search lines. Each page has its own copy, so a change to a shared key has to be made in
// every one of them.
int help_scangroup() {
    // Short commands share a line: after the first description come three spaces, then the second
    // key with a tab of its own. The second column therefore depends on the length of the first
    // description, and rewording that shifts it. The three search forms are too wide for the key
    // column, so a newline and a tab put their description below them.
    return show({
        {1, "Group scan commands:\n"},
        {0, "SP,CR\tRead the group (in article scan) or enter the list or file.\n"
            ";\tThe same.\n"
            "+\tRead the group through the thread selector.\n"
            "=\tRead the group starting with the = command.\n"
            "y\tRead the group from its first article.\n"
            "n, ]\tMove down.   p, [\tMove up.\n"
            ">, <\tNext/previous page.   t, b\tTop/bottom of the page.\n"
            "T or ^\tTop of all.   B or $\tBottom of all.\n"
            "0\tToggle groups with only read articles.\n"
            "U\tToggle showing only unsubscribed groups.\n"
            "A\tToggle all groups (files and lists are always shown).\n"
            "u\tToggle the subscription of the pointed-to group.\n"
            "R\tRefresh the article counts.\n"
            "h\tThis help.   H\tHelp scan mode.\n"
            "!cmd\tShell escape.   &,&&\tSwitches and macros.\n"
            "/text,?text,gtext\n\tSearch the descriptions.\n"
            "^L,^R\tRedraw.\n"
            "(\tBack to the previous level.\n"
            "q\tQuit the level (at the top level, quit the program).\n"
            "Q\tBack to the newsgroup level.\n"
            "c\tCatch up the pointed-to group.\n"
            "L\tToggle the group descriptions.\n"
            "E\tThe group scan editing menu.\n"
            "^E\tEdit the current topic file.\n"
            "e\tThe configuration menu.\n"},
    });
}

// A smaller set than in help_scangroup, and keys that appear on both pages can differ in effect: q
// at the top level goes back to the previous mode here, but quits the program there. E edits the
// pointed-to entry here and opens a menu there. Such lines must not be copied from one page to the
// other unchecked.
int help_scanhelp() {
    // A single heading and a single list. Unlike the group scan page it has no entry for the help
    // scan mode itself, as this is the page shown for that mode.
    return show({
        {1, "Help scan mode commands:\n"},
        {0, "SP,CR\tRead the help file or enter the topic.\n"
            "n, ]\tMove down.   p, [\tMove up.\n"
            ">, <\tNext/previous page.   t, b\tTop/bottom of the page.\n"
            "T or ^\tTop of all.   B or $\tBottom of all.\n"
            "h\tThis help.\n"
            "!cmd\tShell escape.   &,&&\tSwitches and macros.\n"
            "/text,?text,gtext\n\tSearch the descriptions.\n"
            "^L,^R\tRedraw.\n"
            "(\tBack to the previous level.\n"
            "q\tQuit the level (at the top level, back to the previous mode).\n"
            "^E\tEdit the current topic file.\n"
            "E\tEdit the pointed-to topic or file.\n"},
    });
}

// Entries can differ from the article scan under the same key: S here switches between subjects
// and descriptions, while there it selects articles for the zoom mode, and a lone k here also
// takes in the pointed-to article.
int help_scanvirt() {
    // The line for X, D and J only makes sense together with help_scanart, where the three are
    // described. The comma key is quoted again in the entry for j and k, so that it is not read as
    // a separator.
    return show({
        {1, "Virtual scan commands:\n"},
        {0, "SP,CR\tShow the article (marked first).\n"
            "r\tRead the pointed-to article.\n"
            "n, ]\tMove down.   p, [\tMove up.\n"
            ">, <\tNext/previous page.   t, b\tTop/bottom of the page.\n"
            "T or ^\tTop of all.   B or $\tBottom of all.\n"
            "^L,^R\tRedraw.\n"
            "U\tToggle read eligibility.\n"
            "f\tToggle the follow mode.\n"
            "o\tToggle arrival/score order.\n"
            "a\tToggle the authors.\n"
            "G\tToggle the groups.\n"
            "S\tToggle subjects only/descriptions.\n"
            "^E\tEdit the virtual group file.\n"
            "j,k,','\tJunk the pointed-to article (k and , also the subject thread downwards).\n"
            "y\tYank back (mark unread).\n"
            "m\tMark or unmark.\n"
            "X,D,J\tAs in the article scan.\n"
            "Y\tYank back all marked.\n"
            "!cmd\tShell escape.   &,&&\tSwitches and macros.\n"
            "h\tThis help.   H\tHelp scan mode.\n"
            "q\tQuit the virtual group.\n"
            "/text,?text,gtext\n\tSearch the descriptions.\n"},
    });
}

// Has to run before anything calls through upper.help_subs, since nothing else here fills that
// pointer. Running it again stores the same function and does no harm.
void help_init() {
    // Of the pages in this file only the list of substitutions is entered in upper; the others are
    // reached by calling them by name. Code that uses the pointer gets the same result as from a
    // direct call: 0 when the page was shown to its end, or the value that stopped it.
    upper.help_subs = help_subs;
}

} // namespace vonk
