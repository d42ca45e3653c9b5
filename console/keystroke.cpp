// Which bytes make one keystroke. Escape sequences are CSI (ESC [ parameters
// final), SS3 (ESC O x) and the Linux console's function keys (ESC [ [ x);
// ESC and any other byte is Alt with that key. A lone ESC is told from the
// start of a sequence only by time: the sequence's bytes follow at once.
#include "console/keystroke.h"

namespace vectores {

namespace {
enum : int { start, escape, csi_first, csi, last_byte, utf8_tail, multibyte };
constexpr int after_escape_ms = 50;     // a lone ESC key waits no longer than this
constexpr int inside_sequence_ms = 200; // a sequence cut in two over a slow link
} // namespace

int keystroke_feed(keystroke& key, unsigned char byte)
{
    switch (key.state) {
    case start:
        if (byte == 0x1B) {
            key.state = escape;
            return after_escape_ms;
        }
        if (byte < 0x80)
            return 0;
        if (key.utf8) {
            key.pending = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
            key.state = utf8_tail;
            return key.pending > 0 ? inside_sequence_ms : 0;
        }
        key.state = multibyte;
        [[fallthrough]];
    case multibyte: {
        char c = static_cast<char>(byte);
        return std::mbrtowc(nullptr, &c, 1, &key.mb) == static_cast<std::size_t>(-2) ? inside_sequence_ms : 0;
    }
    case utf8_tail:
        if ((byte & 0xC0) != 0x80 || --key.pending == 0)
            return 0;
        return inside_sequence_ms;
    case escape:
        if (byte == '[') {
            key.state = csi_first;
            return inside_sequence_ms;
        }
        if (byte == 'O') {
            key.state = last_byte;
            return inside_sequence_ms;
        }
        return 0;
    case csi_first:
        if (byte == '[') {
            key.state = last_byte;
            return inside_sequence_ms;
        }
        key.state = csi;
        [[fallthrough]];
    case csi:
        return byte >= 0x20 && byte <= 0x3F ? inside_sequence_ms : 0;
    default: // last_byte
        return 0;
    }
}

} // namespace vectores
