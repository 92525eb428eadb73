// The IRC command words with their codes (20 plus the index: AWAY 20 to MAP
// 42, sharing the number space of numeric replies) and the captions under
// which some numeric replies are shown.  Constant data, no allocation.
#pragma once

class zPelCommands {
  public:
    enum {
        AWAY = 20,
        INVITE,
        JOIN,
        KICK,
        LIST,
        MODE,
        NAMES,
        NICK,
        NOTICE,
        PART,
        PING,
        PONG,
        PRIVMSG,
        QUIT,
        TOPIC,
        VERSION,
        WHO,
        WHOIS,
        WHOWAS,
        FLUSH,
        NOTE,
        LINKS,
        MAP
    };

    // The code of a word (any case, only its first 20 characters looked
    // at), -1 when none.
    static int code(const char* word);
    // The word of a code, "" outside 20..42.
    static const char* name(int code);
    static bool is(int code, const char* word);
    // The caption of a numeric reply; for one outside the table the number
    // and "::" in one shared buffer that the next such call overwrites.
    static const char* caption(int number);

    // The same lookups under the names the conversation windows use.
    static int typeOf(const char* word) { return code(word); }
    static const char* wordOf(int type) { return name(type); }
    static bool isType(int type, const char* word) { return is(type, word); }
    static const char* replyCaption(int number) { return caption(number); }
};

using zPelCommandTable = zPelCommands;

// The process-wide instance.
extern const zPelCommands zPelCommandTab;
