// Scripted input for the null backend: timed events fed into the same
// queues and key state the real keyboard and mouse fill.
#include "host/host_files.h"
#include "host/host_internal.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What a script line asks for, not what gets queued: Apply turns a click into two queued events, a
// double into four, and text into one per byte.
enum tScript_kind {
    eScript_key_down,
    eScript_key_up,
    eScript_text,
    eScript_mouse,
    eScript_click,
    eScript_double,
    eScript_focus_lost,
    eScript_focus_gained,
    eScript_minimise,
    eScript_restore,
    eScript_close,
    eScript_quit,
    eScript_capture
};

// One parsed line. The kind decides which of the other fields count; the rest stay zero or empty,
// because Parse starts from a value-initialised event.
struct tScript_event {
    // Absolute time on the null backend's clock, not the number in the script.
    uint64_t time_us;
    tScript_kind kind;
    // For a button 0 is left and 1 is right. Scan codes index the key state arrays in Apply, so a
    // negative one must not get in here.
    int code;  // scan code, or button
    // Set for mouse lines alone. Clicks and keys take the cursor position at the moment they are
    // applied.
    int x, y;
    std::string text;  // typed text or capture name
};

// Ordered by time, because Parse refuses a line earlier than the one before it. The pump relies on
// that and stops at the first event not yet due.
std::vector<tScript_event> gScript;
// Index of the first event not yet applied; equal to the size of gScript when the script has run
// out.
size_t gScript_next;

const uint64_t kLongest_time_ms = 1000000000ull;
const long kLargest_coordinate = 1000000;
// 16 shifted left by 20 is 16777216 bytes.
const size_t kLongest_script = 16u << 20;

// A cursor over zero-terminated text that it does not own. None of its methods steps over a
// newline or the final zero, so Parse alone moves from line to line and its line count stays
// right.
struct tLine_reader {
    const char* p;
    int line;
    std::string error;

    // A carriage return counts as a blank, so scripts with \r\n endings read the same as those
    // with \n.
    void SkipBlanks() {
        while (*p == ' ' || *p == '\t' || *p == '\r') p++;
    }
    // Moves p past blanks as it looks, and takes a # as the end of the line, which is how comments
    // are skipped.
    int AtEnd() {
        SkipBlanks();
        return *p == '\0' || *p == '\n' || *p == '#';
    }
    // The next blank-separated word; empty at the end of the line.
    std::string Word() {
        // A # ends a word even without a blank before it: "up#x" gives "up".
        SkipBlanks();
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != '#') p++;
        return std::string(start, p);
    }
    // Keeps the first message, which is the closest to the cause. Returns 0 so that a parser can
    // fail in a single return statement.
    int Fail(const std::string& message) {
        if (error.empty()) error = message;
        return 0;
    }
};

// Folds the case of the script's word only, so wanted has to be given in lower case. The cast
// matters because tolower is undefined for negative char values.
int IsWord(const std::string& word, const char* wanted) {
    if (word.size() != strlen(wanted)) return 0;
    for (size_t i = 0; i < word.size(); i++)
        if (tolower(static_cast<unsigned char>(word[i])) != wanted[i]) return 0;
    return 1;
}

// Accepts digits with an optional minus and writes *out only on success. No sign other than minus,
// no blanks and no trailing letters get through.
int ParseNumber(const std::string& word, long low, long high, long* out) {
    if (word.empty()) return 0;
    size_t i = 0;
    if (word[0] == '-') i = 1;
    if (i == word.size()) return 0;
    // The larger magnitude of the two bounds. Checking it after every digit stops long input
    // before it can overflow: with a limit of 1000000, a row of twenty nines is refused at the
    // seventh digit.
    long limit = high > -low ? high : -low;
    long value = 0;
    for (; i < word.size(); i++) {
        if (!isdigit(static_cast<unsigned char>(word[i]))) return 0;
        value = value * 10 + (word[i] - '0');
        if (value > limit) return 0;
    }
    if (word[0] == '-') value = -value;
    // The limit ignores the sign, so the real range is checked here: "-5" passes the loop but
    // fails for a time, whose low bound is 0.
    if (value < low || value > high) return 0;
    *out = value;
    return 1;
}

int ParseButton(tLine_reader& reader, int* button) {
    std::string word = reader.Word();
    if (IsWord(word, "left"))
        *button = 0;
    else if (IsWord(word, "right"))
        *button = 1;
    else
        return reader.Fail("expected left or right, found \"" + word + "\"");
    return 1;
}

// Leaves no way to name another folder: "a/b" fails on the slash and "../evil" already on its
// leading dot.
int ValidCaptureName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '.') return 0;
    for (char c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return 0;
    return 1;
}

// One event after "at MS"; reader stands after the time.
int ParseEvent(tLine_reader& reader, tScript_event* event) {
    std::string word = reader.Word();
    // Also reached by a line with a time and nothing after it, such as "at 10".
    if (word.empty()) return reader.Fail("an event is missing");
    if (IsWord(word, "key")) {
        std::string direction = reader.Word();
        if (IsWord(direction, "down"))
            event->kind = eScript_key_down;
        else if (IsWord(direction, "up"))
            event->kind = eScript_key_up;
        else
            return reader.Fail("expected key down or key up, found \"" + direction + "\"");
        std::string name = reader.Word();
        int code = HostScanCodeFromName(name.c_str());
        // A missing name arrives here as an empty string and is reported as an unknown key too.
        if (code < 0) return reader.Fail("unknown key \"" + name + "\"");
        event->code = code;
    } else if (IsWord(word, "text")) {
        event->kind = eScript_text;
        // Text is read character by character and not with Word, so blanks and # inside the quotes
        // are kept.
        reader.SkipBlanks();
        if (*reader.p != '"') return reader.Fail("text needs a quoted string");
        reader.p++;
        for (;;) {
            char c = *reader.p;
            // Tested before p moves, so an open quote cannot run on into the next line.
            if (c == '\0' || c == '\n') return reader.Fail("the text has no closing quote");
            reader.p++;
            if (c == '"') break;
            if (c == '\\') {
                char escaped = *reader.p;
                // Anything else after a backslash is an error, even n. At the end of the text the
                // character seen here is the final zero, which is refused before p could pass it.
                if (escaped != '"' && escaped != '\\') return reader.Fail("only \\\" and \\\\ may follow \\ in text");
                reader.p++;
                c = escaped;
            } else if (static_cast<unsigned char>(c) < 32) {
                return reader.Fail("a control character in the text");
            }
            // Control characters, tabs included, were turned away above. Bytes from 128 up pass,
            // because the comparison there is unsigned.
            event->text += c;
        }
    } else if (IsWord(word, "mouse")) {
        event->kind = eScript_mouse;
        long x, y;
        std::string wx = reader.Word();
        std::string wy = reader.Word();
        if (!ParseNumber(wx, -kLargest_coordinate, kLargest_coordinate, &x) ||
            !ParseNumber(wy, -kLargest_coordinate, kLargest_coordinate, &y))
            return reader.Fail("mouse needs two whole numbers X Y");
        event->x = static_cast<int>(x);
        event->y = static_cast<int>(y);
    } else if (IsWord(word, "click")) {
        event->kind = eScript_click;
        // ParseButton has already recorded the message, so returning 0 is enough.
        if (!ParseButton(reader, &event->code)) return 0;
    } else if (IsWord(word, "double")) {
        event->kind = eScript_double;
        if (!ParseButton(reader, &event->code)) return 0;
    } else if (IsWord(word, "focus")) {
        std::string which = reader.Word();
        if (IsWord(which, "lost"))
            event->kind = eScript_focus_lost;
        else if (IsWord(which, "gained"))
            event->kind = eScript_focus_gained;
        else
            return reader.Fail("expected focus lost or focus gained, found \"" + which + "\"");
    } else if (IsWord(word, "minimise")) {
        event->kind = eScript_minimise;
    } else if (IsWord(word, "restore")) {
        event->kind = eScript_restore;
    } else if (IsWord(word, "close")) {
        event->kind = eScript_close;
    } else if (IsWord(word, "quit")) {
        event->kind = eScript_quit;
    } else if (IsWord(word, "capture")) {
        event->kind = eScript_capture;
        event->text = reader.Word();
        if (!ValidCaptureName(event->text))
            return reader.Fail("capture needs a file name of letters, digits, '_', '-' and '.', found \"" +
                               event->text + "\"");
    } else {
        return reader.Fail("unknown event \"" + word + "\"");
    }
    // The whole line must be used up, apart from blanks and a comment. "close now" fails here with
    // "now" in the message.
    if (!reader.AtEnd()) return reader.Fail("unexpected \"" + reader.Word() + "\" after the event");
    return 1;
}

// Stops at the first bad line and prints its number. By then events may hold the lines before it,
// so callers pass a local vector and discard it on failure.
int Parse(const char* text, uint64_t base_us, std::vector<tScript_event>* events) {
    tLine_reader reader;
    reader.p = text;
    reader.line = 0;
    // Carried from line to line: a line without "at" happens at the time of the line before, or at
    // 0 when there is none.
    uint64_t time_ms = 0;
    while (*reader.p) {
        // Blank and comment lines count as well, so the number matches the one an editor shows.
        reader.line++;
        if (!reader.AtEnd()) {
            // The first word may be "at" or already the event. In the second case p goes back here
            // so that ParseEvent can read the word again.
            const char* start = reader.p;
            std::string word = reader.Word();
            if (IsWord(word, "at")) {
                long ms;
                std::string number = reader.Word();
                if (!ParseNumber(number, 0, static_cast<long>(kLongest_time_ms), &ms)) {
                    reader.Fail("\"at\" needs a time in milliseconds, found \"" + number + "\"");
                } else if (static_cast<uint64_t>(ms) < time_ms) {
                    reader.Fail("time " + number + " is earlier than the line before (" + std::to_string(time_ms) +
                                ")");
                } else {
                    time_ms = static_cast<uint64_t>(ms);
                }
            } else {
                reader.p = start;
            }
            tScript_event event{};
            if (reader.error.empty() && ParseEvent(reader, &event)) {
                // Milliseconds become microseconds after the base: loaded at 5000000, a line "at
                // 10" is due at 5010000.
                event.time_us = base_us + time_ms * 1000;
                events->push_back(event);
            }
            if (!reader.error.empty()) {
                fprintf(stderr, "input script line %d: %s\n", reader.line, reader.error.c_str());
                return 0;
            }
        }
        while (*reader.p && *reader.p != '\n') reader.p++;
        // The last line may end in the final zero instead of a newline.
        if (*reader.p == '\n') reader.p++;
    }
    return 1;
}

void Apply(const tScript_event& event) {
    tHost_window_state& window = gHost_window;
    switch (event.kind) {
    case eScript_key_down:
        gHost_key_state[event.code] = 0x80;
        // Remembers the press until the keyboard is read. A key up leaves this mark alone, so a
        // key pressed and released between two reads is still seen as down once.
        gHost_key_pressed_unread[event.code] = 0x80;
        HostQueueEvent(eHost_event_key_down, event.code, 0, window.cursor_x, window.cursor_y);
        break;
    case eScript_key_up:
        gHost_key_state[event.code] = 0;
        HostQueueEvent(eHost_event_key_up, event.code, 0, window.cursor_x, window.cursor_y);
        break;
    case eScript_text:
        // Taken as unsigned, so a byte above 127 gives a code from 128 to 255 and not a negative
        // one.
        for (unsigned char c : event.text) HostQueueEvent(eHost_event_char, c, 0, window.cursor_x, window.cursor_y);
        break;
    case eScript_mouse:
        // Moves the stored cursor as well as queueing the move, because later clicks, keys and
        // text report this position.
        window.cursor_x = event.x;
        window.cursor_y = event.y;
        HostQueueEvent(eHost_event_mouse_move, 0, 0, event.x, event.y);
        break;
    case eScript_click:
        HostQueueEvent(eHost_event_mouse_down, 0, event.code, window.cursor_x, window.cursor_y);
        HostQueueEvent(eHost_event_mouse_up, 0, event.code, window.cursor_x, window.cursor_y);
        break;
    case eScript_double:
        // A whole double click: the first click, then the second press as a double.
        HostQueueEvent(eHost_event_mouse_down, 0, event.code, window.cursor_x, window.cursor_y);
        HostQueueEvent(eHost_event_mouse_up, 0, event.code, window.cursor_x, window.cursor_y);
        HostQueueEvent(eHost_event_mouse_double, 0, event.code, window.cursor_x, window.cursor_y);
        HostQueueEvent(eHost_event_mouse_up, 0, event.code, window.cursor_x, window.cursor_y);
        break;
    case eScript_focus_lost: HostWindowEvent(eHost_event_focus_lost); break;
    case eScript_focus_gained: HostWindowEvent(eHost_event_focus_gained); break;
    case eScript_minimise:
        // A minimised window loses the focus.
        HostWindowEvent(eHost_event_minimised);
        HostWindowEvent(eHost_event_focus_lost);
        break;
    case eScript_restore:
        HostWindowEvent(eHost_event_restored);
        HostWindowEvent(eHost_event_focus_gained);
        break;
    case eScript_close: HostWindowEvent(eHost_event_close); break;
    case eScript_quit: HostWindowEvent(eHost_event_quit); break;
    case eScript_capture: HostFramesRequestCapture(event.text.c_str()); break;
    }
}

}  // namespace

// Replaces the current script only when the whole text parses; a refused one leaves the old script
// running. Times count from the clock at this call.
int HostLoadInputScript(const char* text) {
    HostEnsureInit();
    if (!text) {
        fprintf(stderr, "input script: no text\n");
        return 0;
    }
    std::vector<tScript_event> events;
    if (!Parse(text, HostNullNowUs(), &events)) return 0;
    gScript.swap(events);
    gScript_next = 0;
    return 1;
}

// Applies everything due by now, including an event due at exactly this moment, in script order. A
// large step of the clock therefore plays several lines in one go.
void HostScriptPump() {
    uint64_t now = HostNullNowUs();
    while (gScript_next < gScript.size() && gScript[gScript_next].time_us <= now) {
        // Apply may not load scripts; take the index first all the same.
        const tScript_event& event = gScript[gScript_next++];
        Apply(event);
    }
}

// Returns 0 and leaves *microseconds alone when no event is left. Null may be passed to ask just
// whether one is waiting.
int HostScriptNextTime(uint64_t* microseconds) {
    if (gScript_next >= gScript.size()) return 0;
    if (microseconds) *microseconds = gScript[gScript_next].time_us;
    return 1;
}

// Drops events not yet applied. What earlier ones did to the key state and the cursor stays.
void HostScriptClear() {
    gScript.clear();
    gScript_next = 0;
}

int HostScriptLoadFromEnvironment() {
    const char* path = getenv("RUCKSTORM_INPUT_SCRIPT");
    // An unset or empty variable means no script is wanted, which counts as success.
    if (!path || !*path) return 1;
    // Anything but a regular file (a FIFO would block for ever) is refused
    // before it is opened.
    struct stat st;
    // stat follows links, so a link to a regular file is accepted.
    if (stat(path, &st) != 0) {
        fprintf(stderr, "input script %s: %s\n", path, strerror(errno));
        return 0;
    }
    if (!S_ISREG(st.st_mode)) {
        fprintf(stderr, "input script %s: not a regular file\n", path);
        return 0;
    }
    std::string text;
    if (!HostReadWholeFile(path, &text, kLongest_script)) {
        fprintf(stderr, "input script %s: cannot be read, or longer than %zu bytes\n", path, kLongest_script);
        return 0;
    }
    // Parse takes a C string and would stop at the zero byte, dropping the rest of the script
    // without a word.
    if (text.find('\0') != std::string::npos) {
        fprintf(stderr, "input script %s: holds a zero byte\n", path);
        return 0;
    }
    std::vector<tScript_event> events;
    if (!Parse(text.c_str(), HostNullNowUs(), &events)) {
        // Parse has already printed the line number and cause; this adds which file it was.
        fprintf(stderr, "input script %s not loaded\n", path);
        return 0;
    }
    gScript.swap(events);
    gScript_next = 0;
    return 1;
}
