// The texts of the help window.
#include "help_texts.h"

#include <cctype>

namespace tarvo {

namespace {

// Holds the help texts and finds them by topic name. Fixed topics carry their finished lines,
// while pane topics are functions that build the text for the left or the right pane at lookup.
// help_lines resolves a name, help_topics lists the names it accepts, and join_help_lines turns
// the lines into flowing text. The names are the only link between these functions and their
// callers, so both functions must form them in the same way.
struct Topic {
    const char* name;
    HelpLines lines;
};

// A paragraph break is an element of its own. Because it ends in white space, join_help_lines adds
// no blank after it, and the next paragraph starts at the left edge.
const char* const P = "\n";

// Topics that exist for both panes: the text names the pane.
struct SideTopic {
    const char* name; // without "Left " / "Right "
    // Called with "left" or "right" in lower case, since the word lands in the middle of a
    // sentence; the topic name uses the capitalised form.
    HelpLines (*lines)(const std::string& side);
};

// The blank and port number after the host name are also described under "Connect to Remote Host",
// so a change to that input format touches both texts.
HelpLines connect_menu(const std::string& side) {
    return {"The Connect menu of the " + side + " pane chooses what the pane shows.",
            P,
            "\"Connect to Local\" shows the files of this machine.",
            "\"Connect to Remote...\" asks for a host name (optionally a blank and a port",
            "number) and a user name, then for the password, and logs in with FTP.",
            "\"Connect to Anonymous...\" does the same as the user anonymous, with your",
            "address as the password.  The hosts and users you used are remembered.",
            P,
            "\"Disconnect\" closes the connection; the pane then reads \"Not Connected\"."};
}

// Preference names such as Enter_Dir_Upon_Creation are plain text in these topics. Nothing ties
// them to the preferences themselves, so a renamed preference has to be changed here by hand.
HelpLines dir_menu(const std::string& side) {
    return {"The Dir menu of the " + side + " pane works on the pane's current directory.",
            P,
            "\"Go to Previous Directory\" offers the directories recently used on this host.",
            "\"Change Directory...\" goes to a typed directory; \"Make Directory...\" creates",
            "one (and enters it when Enter_Dir_Upon_Creation is Yes).",
            P,
            "\"Display Directory Path...\" shows the whole path, \"Display Directory",
            "(Table)...\" the entries in columns, and \"Display Directory (Long)...\" the long",
            "listing with sizes and dates.",
            P,
            "Warning: the long list fetches a full listing from the host each time the",
            "directory changes, which adds network traffic and load on the host."};
}

// The pattern rules appear again in the "Wildcard" topic. A change to what *, ? or a bracketed set
// matches needs both texts.
HelpLines select_menu(const std::string& side) {
    return {"The Select menu of the " + side + " pane changes which entries are selected.",
            P,
            "\"Select All Entries\" and \"Deselect All Entries\" do what they say; selecting",
            "in one pane clears the selection of the other.  \"Use Wildcard...\" selects the",
            "names that match a pattern: * matches any text, ? one character, [abc] or",
            "[a-z] one of a set; a name beginning with a dot needs a pattern that begins",
            "with one.  The wildcard either replaces the selection or adds to it."};
}

// The quoted command has a fuller description in "Send Quote Command", including the "<>"
// replacement, which this text leaves out.
HelpLines ops_menu(const std::string& side) {
    return {"The Ops menu of the " + side + " pane acts on the selected entries.",
            P,
            "\"Delete Selected Entry(s)...\" removes files and empty directories.",
            "\"Move Selected Entry(s)...\" moves them into a directory chosen in the",
            "Destination Directory dialog.  \"Rename Selected Entry(s)...\" asks for a new",
            "name for each.  \"Send Quoted Command...\" sends a raw FTP command to the host.",
            P,
            "\"Recursively Delete Selected Entry(s)...\" removes directories with everything",
            "in them.  It is greyed out unless the preference Recursive_Delete_Enabled is",
            "Yes."};
}

// A sentence may run over several elements: "the current" and "path." are joined with one blank. A
// blank typed at the end of an element would not be doubled, as the join adds one only where white
// space is missing.
HelpLines name_menu(const std::string& side) {
    return {"The Dir: menu of the " + side + " pane shows the components of the current",
            "path.  Choosing one of them changes to that directory."};
}

// The break may stand on the same source line as text. Only the order of the elements counts, not
// how they are laid out here.
HelpLines dir_list(const std::string& side) {
    return {"The list of the " + side + " pane shows the entries of its current directory;",
            "a directory ends in \"/\", a link in \"@\", an executable in \"*\".", P,
            "A click selects or deselects an entry; a double-click on a directory enters",
            "it.  The scroll bars move through long lists."};
}

// The quoted phrase is split between two elements and comes out as "Not Connected" after the join.
// Shown line by line, it would break inside the quotes.
HelpLines host_name(const std::string& side) {
    return {"The name of the host the " + side + " pane is connected to, or \"Not",
            "Connected\" when it shows no host."};
}

// One row here yields two topics, "Left ..." and "Right ...", and both the lookup and the topic
// list pick it up without further changes. Names must stay unique, because the first match wins.
const SideTopic side_topics[] = {
    {"Connect Menu", connect_menu},     {"Dir Menu", dir_menu},
    {"Select Menu", select_menu},       {"Ops Menu", ops_menu},
    {"Directory Name Menu", name_menu}, {"Directory List", dir_list},
    {"Host Name", host_name},
};

// Kept out of the side table because its topic name has the side in quotation marks: "Left"
// Tabular Directory List, against Left Dir Menu without them. help_lines and help_topics therefore
// each name it explicitly.
HelpLines tabular_list(const std::string& side) {
    return {"The tabular list shows the entries of the " + side + " pane in columns.", P,
            "A click selects or deselects an entry, dragging over entries selects them",
            "all, and a double-click on a directory enters it.  The selection is the",
            "pane's own."};
}

// Like the tabular list, this is reached through a name with the side in quotes, so renaming the
// topic means editing the same literal in help_lines and in help_topics.
HelpLines long_list(const std::string& side) {
    return {"The long list shows the " + side + " pane's directory as the host lists it,",
            "with sizes, dates and permissions.  It is for reading only: entries cannot",
            "be selected here.",
            P,
            "The preference Sort_Long_Lists_By_Date orders the list by date instead of",
            "by name."};
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid for callers. Some texts repeat facts held elsewhere: the "View Button" topic lists the
// suffixes that decompress.cpp expands, and a row added there does not show up here.
const std::vector<Topic>& topics() {
    static const std::vector<Topic> t = {
        {"Using Help",
         {"Help comes in three ways from the Help menu:", P,
          "\"Using Help\" is this text.  \"QOST TARVO Overview\" describes the parts of the",
          "main window.  \"Getting Started\" walks through a first session.", P,
          "\"Contextual Help\" turns the pointer into a hand: click any part of the",
          "main window to read about it.", P,
          "Every dialog has a Help button for its own fields and buttons.",
          "\"About QOST TARVO\" in the File menu tells which version this is."}},
        {"QOST TARVO Overview",
         {"QOST TARVO copies files between two hosts with FTP: each half of the main",
          "window is a host pane, showing the local host or a remote one.", P,
          "Each pane has a host name, the Connect, Dir, Select and Ops menus, the Dir:",
          "menu of its path and the list of its entries.  Between the panes are the",
          "transfer mode (ASCII or Binary) and the Copy, Rcopy and View buttons; their",
          "arrows show the direction of a copy, from the pane with the selection.", P,
          "Below is the status flag, green while all is well and red after a failure,",
          "and the diagnostics log with what was done.", P,
          "The client remembers for every host the directories, wildcards, quoted",
          "commands and users used (in .tarvocache); Options sets the preferences",
          "(.tarvorc) and the viewers (.tarvoview)."}},
        {"Getting Started",
         {"1. Connect: the left pane shows this machine.  In the right pane's Connect",
          "menu choose \"Connect to Remote...\" or \"Connect to Anonymous...\" and give the",
          "host.", P, "2. Move through directories by double-clicking them, with the Dir: menu, or",
          "with \"Change Directory...\".  The Dir menu also offers the long listing and",
          "the tabular view.", P, "3. Select entries with clicks or with \"Use Wildcard...\".", P,
          "4. Copy: choose ASCII or Binary and press Copy (Rcopy for directories with",
          "their contents).  View shows one file.", P,
          "5. The Ops menu deletes, moves, renames and sends quoted commands.", P,
          "6. Options, Preferences sets how the client behaves; Save Preferences keeps",
          "the settings."}},
        {"About QOST TARVO",
         {"QOST TARVO Version 2.0.4 is the two-pane FTP client of the QOST desktop tools.",
          "It moves files and whole directory trees between the local host and remote",
          "FTP hosts, or between two remote hosts, through a window system interface,",
          "and shows files with built-in or external viewers."}},
        {"File Menu",
         {"\"About QOST TARVO\" shows the version.  \"Quit\" ends the client; when preferences",
          "were changed it asks whether to save them first."}},
        {"Log Menu",
         {"\"Clear Log\" empties the diagnostics log.  \"Save Log...\" writes it to a file."}},
        {"Options Menu",
         {"\"Preferences...\" opens the preferences dialog.  \"Viewer Preferences...\" chooses",
          "which viewer shows which kind of file.  \"Save Preferences\" writes both to",
          ".tarvorc and .tarvoview in your home directory."}},
        {"Copy Button",
         {"Copy transfers the selected files to the current directory of the other",
          "pane, in the transfer mode chosen.  The File Transfer Monitor shows each file",
          "and its progress; its Abort button stops the transfer."}},
        {"Recursive Copy Button",
         {"Rcopy transfers the selected entries like Copy, and with each directory",
          "everything in it, level by level.  The monitor's Abort stops it."}},
        {"View Button",
         {"View fetches the one selected file into a temporary directory of its own",
          "and shows it.  A file ending in .Z, .btoa, .gz, .z or .uu is expanded first.", P,
          "The viewer is chosen by the file's extension from the viewer map (Options,",
          "Viewer Preferences): an external program, or the built-in text viewer.  The",
          "temporary directory is removed when the viewer ends."}},
        {"File Transfer Mode Control",
         {"ASCII converts line ends between the hosts and suits text; Binary copies",
          "every byte unchanged.  The mode at start is the preference", "Initial_Transfer_Mode."}},
        {"Status Flag",
         {"The flag is green with OK while everything works.  When an operation fails",
          "it turns red with an E, the bell rings and the log says what went wrong.",
          "The next operation clears it."}},
        {"Diagnostics Log Window",
         {"The log shows what the client did: transfers, deletions, warnings and, at",
          "higher levels, the commands and replies of the FTP hosts.  The preference",
          "Diagnostics sets how much: Quiet, Normal, Verbose or Debug."}},
        {"Change Directory",
         {"Type a directory, or pick one of the directories recently used on this host",
          "from the list, and press OK.  A relative name is taken from the current", "directory."}},
        {"Make Directory",
         {"Type the name of the new directory and press OK.  It is made in the pane's",
          "current directory."}},
        {"Rename",
         {"Type the new name of the entry shown and press \"Rename\"; \"Skip\" leaves it as",
          "it is, \"Cancel\" ends the renaming."}},
        {"Wildcard",
         {"Type a pattern, or pick a recent one from the list: * matches any text, ?",
          "one character, [abc] or [a-z] one of a set.  The first word is the pattern.", P,
          "\"Replace Filename Selection\" selects only the matches; \"Add to Filename",
          "Selection\" keeps what was selected.  \"No match.\" is logged when nothing",
          "matches."}},
        {"Send Quote Command",
         {"The command is sent to the FTP host as it is typed, once for each selected",
          "entry when it holds \"<>\": the first \"<>\" is replaced by the entry's name.",
          "Without a selection it is sent once.", P,
          "Commands used are remembered for the host (a PASS or ACCT command never is).",
          "Sending the wrong command can leave the connection unusable."}},
        {"Built-in Viewer",
         {"The built-in viewer shows a file as text; bytes beyond 7-bit text are shown",
          "as their 7-bit characters.  Which files it shows is set in the viewer map",
          "(Options, Viewer Preferences).", P,
          "\"Save\" copies the file into a directory you choose; \"Close\" ends the viewer",
          "and removes its temporary file."}},
        {"Viewer Preferences",
         {"Each extension (a text beginning with \".\") names the viewer command line for",
          "files ending in it; \"OTHERS\" is used for every other file.  In the command",
          "line \"<>\" stands for the file's path.  An empty command line means the",
          "built-in viewer.", P,
          "\"Add\" adds a new extension, \"Replace\" changes the command of an existing one,",
          "\"Delete\" removes the selected one (OTHERS stays).  OK and Apply keep the",
          "changes; Cancel forgets them."}},
        {"Tarvo Preferences",
         {"Each row is one preference: change its value and press OK or Apply.  Click a",
          "preference's name for what it does.  Options, Save Preferences keeps the",
          "values for later runs."}},
        {"Connect to Remote Host",
         {"Type the host name, optionally followed by a blank and a port number, and",
          "the user name, or pick a recent host from the list.  Connect then asks for",
          "the password."}},
        {"Connect to Anonymous",
         {"Type or pick the host; the user is anonymous and the password your e-mail", "address."}},
        {"Save Diagnostics Log", {"Type the name of the file the log is written to and press OK."}},
    };
    return t;
}

} // namespace

// The name must match exactly, including case and quotation marks. Fixed topics are tried first,
// so one named like a pane topic would hide it. The lines come back as a separate copy, which the
// caller may change.
HelpLines help_lines(const std::string& topic) {
    for (const auto& t : topics())
        if (topic == t.name) return t.lines;
    for (const char* side : {"Left", "Right"}) {
        // The comparison goes through std::string because side is a plain pointer; comparing it
        // with a literal directly would compare addresses, not text.
        std::string lower = side == std::string("Left") ? "left" : "right";
        // "Right Dir Menu" matches side "Right" and the row "Dir Menu", so dir_menu("right") is
        // called and its text begins "The Dir menu of the right pane".
        for (const auto& s : side_topics)
            if (topic == std::string(side) + " " + s.name) return s.lines(lower);
        // For the left side this prefix is the word Left inside quotation marks, followed by a
        // blank, which is why the names below start directly with "Tabular" or "Long".
        std::string quoted = std::string("\"") + side + "\" ";
        if (topic == quoted + "Tabular Directory List") return tabular_list(lower);
        if (topic == quoted + "Long Directory List") return long_list(lower);
    }
    // An unknown topic is not reported here; the caller sees it only as an empty result.
    return {};
}

// Every name listed here must be one that help_lines can resolve. The fixed topics come first in
// table order, then all topics of the left pane, then those of the right one.
std::vector<std::string> help_topics() {
    std::vector<std::string> out;
    for (const auto& t : topics())
        out.push_back(t.name);
    for (const char* side : {"Left", "Right"}) {
        for (const auto& s : side_topics)
            out.push_back(std::string(side) + " " + s.name);
        // These two names are spelled out a second time and must agree with the literals in
        // help_lines to the character, or the listed topic would come up empty.
        out.push_back(std::string("\"") + side + "\" Tabular Directory List");
        out.push_back(std::string("\"") + side + "\" Long Directory List");
    }
    return out;
}

// The result has no line ends except those of the breaks, so wrapping is left to whatever displays
// it. The elements "One", "two.", a break and "Three." become "One two. ", a line end and "Three.
// ", with a blank left at the end.
std::string join_help_lines(const HelpLines& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        // The test for an empty line guards back(), which is undefined on an empty string. The
        // cast matters for bytes above 127: where char is signed they would reach isspace as
        // negative values, which it does not accept.
        if (!line.empty() && !std::isspace(static_cast<unsigned char>(line.back()))) text += ' ';
    }
    return text;
}

} // namespace tarvo
