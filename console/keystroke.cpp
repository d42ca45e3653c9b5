// Which bytes make one keystroke. Escape sequences are CSI (ESC [ parameters
// final), SS3 (ESC O x) and the Linux console's function keys (ESC [ [ x);
// ESC and any other byte but ESC is Alt with that key. An ESC always starts
// a keystroke: whatever came before it is over, so that nothing swallows
// the first byte of the sequence it begins (a paste's start mark above
// all). A lone ESC is told from the start of a sequence only by time, or by
// the ESC of the next one: the sequence's bytes follow at once.
// Multi-byte characters follow the locale that main has set (mbrtowc), or
// UTF-8, which needs no locale at all.
#include "console/keystroke.h"

#include "console/characters.h"

namespace vectores {

namespace {
// multibyte: a character of the locale's charset under way, or cut short;
// mb_whole: one complete; mb_none: a byte that starts none.
enum : int { start, escape, csi_first, csi, ss3, linux_console, utf8_tail, multibyte, mb_whole, mb_none };
// A lone ESC waits this long for what may follow it: enough for a slow link
// to bring the rest of a sequence (a key after ESC, which the editor takes
// as nothing, costs only this). A sequence with its ESC [ come waits as long
// as a paste for its end: a paste's marks are such sequences.
constexpr int after_escape_ms = 150;
constexpr int inside_sequence_ms = 200; // the rest of a character, or of ESC O x
constexpr int inside_csi_ms = quiet_link_ms;
constexpr std::size_t longest_sequence = 32; // no terminal sends a longer one

void keep(keystroke& key, unsigned char byte)
{
    if (key.len < sizeof key.bytes)
        key.bytes[key.len] = byte;
    ++key.len;
    key.last = byte;
}

// One more digit of a parameter, which saturates.
int add_digit(int value, unsigned char byte)
{
    int n = (value < 0 ? 0 : value) * 10 + (byte - '0');
    return n > 99999 ? 99999 : n;
}

// A CSI parameter byte: digits count into the parameters, ';' separates them.
void note_parameter(keystroke& key, unsigned char byte)
{
    if (byte >= '0' && byte <= '9') {
        if (key.numbers == 0)
            key.numbers = 1;
        if (key.numbers == 1)
            key.number = add_digit(key.number, byte);
        else if (key.numbers == 2)
            key.modifier = add_digit(key.modifier, byte);
    } else if (byte == ';') {
        key.numbers = (key.numbers == 0 ? 1 : key.numbers) + 1;
    }
}

// A step for each state of the decoder, on the byte it has just kept: 0
// when the keystroke is complete, -1 when it was over before that byte, or
// how long to wait for the next one.

// A byte of a character of the locale's charset.
int locale_byte(keystroke& key, unsigned char byte)
{
    char c = static_cast<char>(byte);
    std::size_t n = std::mbrtowc(nullptr, &c, 1, &key.mb);
    if (n == static_cast<std::size_t>(-2))
        return inside_sequence_ms;
    if (n != static_cast<std::size_t>(-1)) {
        key.state = mb_whole;
        return 0;
    }
    if (key.len == 1) {
        key.state = mb_none;
        return 0;
    }
    --key.len; // the character was cut short: this byte starts the next keystroke
    return -1;
}

// The keystroke's first byte: an ESC, a byte of its own, or the first of a
// character.
int first_byte(keystroke& key, unsigned char byte)
{
    if (byte == 0x1B) {
        key.state = escape;
        return after_escape_ms;
    }
    if (byte < 0x80)
        return 0;
    if (key.utf8) {
        std::size_t n = utf8_length(byte);
        key.pending = n == 0 ? 0 : static_cast<int>(n) - 1;
        key.state = utf8_tail;
        return key.pending > 0 ? inside_sequence_ms : 0;
    }
    key.state = multibyte;
    return locale_byte(key, byte);
}

// A byte after the first of a UTF-8 character.
int utf8_byte(keystroke& key, unsigned char byte)
{
    if (!utf8_continuation(byte)) {
        --key.len; // the character was cut short: this byte starts the next keystroke
        return -1;
    }
    return --key.pending == 0 ? 0 : inside_sequence_ms;
}

// The byte after an ESC.
int after_escape(keystroke& key, unsigned char byte)
{
    if (byte == '[') {
        key.state = csi_first;
        return inside_csi_ms;
    }
    if (byte == 'O') {
        key.state = ss3;
        return inside_sequence_ms;
    }
    return 0;
}

// A byte of a CSI sequence: a parameter, or its final byte.
int csi_byte(keystroke& key, unsigned char byte)
{
    if (byte >= 0x20 && byte <= 0x3F && key.len < longest_sequence) {
        note_parameter(key, byte);
        return inside_csi_ms;
    }
    return 0;
}

// The byte after ESC [, which may start the Linux console's ESC [ [ x.
int csi_first_byte(keystroke& key, unsigned char byte)
{
    if (byte == '[') {
        key.state = linux_console;
        return inside_csi_ms;
    }
    key.state = csi;
    return csi_byte(key, byte);
}

// The final bytes of CSI and SS3 that are the editor's keys: plain (no
// parameter, or 1), or with Ctrl (ESC [ 1 ; 5 D is Ctrl-Left). Any other
// modifier makes no key of the editor's.
struct final_key {
    unsigned char last;
    key_kind plain, ctrl;
};
constexpr final_key finals[] = {
    {'A', key_kind::up, key_kind::other},         {'B', key_kind::down, key_kind::other},
    {'C', key_kind::right, key_kind::word_right}, {'D', key_kind::left, key_kind::word_left},
    {'H', key_kind::home, key_kind::other},       {'F', key_kind::end, key_kind::other},
};

// The numbers of ESC [ n ~ that are the editor's keys, or a paste's marks.
struct numbered_key {
    int number;
    key_kind kind;
};
constexpr numbered_key tilde_numbers[] = {
    {1, key_kind::home},          // Home on the Linux console, in tmux and in screen
    {7, key_kind::home},          // and in rxvt
    {4, key_kind::end},           // End on the Linux console, in tmux and in screen
    {8, key_kind::end},           // and in rxvt
    {3, key_kind::remove},        // Delete
    {200, key_kind::paste_begin}, // a paste's start mark
    {201, key_kind::paste_end},   // and its end mark
};

// What an escape sequence with its final byte come is: CSI (ESC [ ...) or
// SS3 (ESC O x).
key_kind sequence_kind(const keystroke& key)
{
    if (key.last == '~') {
        if (key.state != csi || key.numbers != 1)
            return key_kind::other;
        for (const numbered_key& k : tilde_numbers)
            if (k.number == key.number)
                return k.kind;
        return key_kind::other;
    }
    if (key.last == 'P') // st's Delete outside keypad-transmit mode, ESC [ P; ESC O P is F1
        return key.state == csi && key.numbers == 0 ? key_kind::remove : key_kind::other;
    bool plain = key.numbers == 0 || (key.numbers == 1 && key.number == 1);
    bool ctrl = key.numbers == 2 && key.number == 1 && key.modifier == 5;
    for (const final_key& k : finals)
        if (k.last == key.last)
            return plain ? k.plain : ctrl ? k.ctrl : key_kind::other;
    return key_kind::other;
}

} // namespace

int keystroke_feed(keystroke& key, unsigned char byte)
{
    if (key.state != start && byte == 0x1B)
        return -1;
    keep(key, byte);
    switch (key.state) {
    case start:
        return first_byte(key, byte);
    case multibyte:
        return locale_byte(key, byte);
    case utf8_tail:
        return utf8_byte(key, byte);
    case escape:
        return after_escape(key, byte);
    case csi_first:
        return csi_first_byte(key, byte);
    case csi:
        return csi_byte(key, byte);
    default: // ss3, linux_console: one byte more
        return 0;
    }
}

void keystroke_time_out(keystroke& key)
{
    // ESC [ 2, ESC [ 2 0, and ESC [ 2 0 0 or ESC [ 2 0 1: what the marks begin with.
    bool mark = key.state == csi && key.len >= 3 && key.len <= 5 && key.bytes[2] == '2' &&
                (key.len < 4 || key.bytes[3] == '0') &&
                (key.len < 5 || key.bytes[4] == '0' || key.bytes[4] == '1');
    if (!mark)
        return;
    key = keystroke{key.utf8};
    keep(key, 0x1B);
    key.state = escape;
}

key_kind keystroke_kind(const keystroke& key)
{
    unsigned char first = key.bytes[0];
    switch (key.state) {
    case start:
        return first < 0x20 || first == 0x7F ? key_kind::control : key_kind::character;
    case utf8_tail:
        // Cut short, or a byte that starts no character: nothing to insert.
        return key.pending == 0 && utf8_length(first) > 1 ? key_kind::character : key_kind::other;
    case mb_whole:
        return key_kind::character;
    case multibyte: // cut short: no character to insert
    case mb_none:
        return key_kind::other;
    case escape: // Alt with a key, as ESC and the key
        if (key.len == 2 && key.last == 'b')
            return key_kind::word_left;
        if (key.len == 2 && key.last == 'f')
            return key_kind::word_right;
        return key_kind::other;
    case ss3:
        if (key.last == 'd') // rxvt's Ctrl-Left and Ctrl-Right
            return key_kind::word_left;
        if (key.last == 'c')
            return key_kind::word_right;
        return sequence_kind(key);
    case csi:
        return sequence_kind(key);
    default:
        return key_kind::other;
    }
}

} // namespace vectores
