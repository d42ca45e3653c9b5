// Fuzzing a whole run in pipe mode: any bytes as what is typed. The run is
// compared with a plain restatement of it, worked out from the same bytes:
//   - the dialogue: each number read plainly (as in fuzz_reader.cpp), a
//     length from 0 to 20 and elements from -32768 to 32767 asked for again
//     after each refusal, whose line is thrown away, and 0 for each one asked
//     for after the input's end;
//   - the three lists, from their definitions;
//   - the screens: a prompt for each number asked for, a message for each
//     refusal, and each result screen with both vectors and its list.
// The sanitizers catch any index outside an array, within the workspace or not.
#include "console/console.h"
#include "dialogue/flow.h"
#include "dialogue/workspace.h"
#include "plain_reading.h"

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace plain; // the plain reading of a number, plain_reading.h

// The plain run --------------------------------------------------------------

struct plain_run {
    std::vector<long> a, b, union_list, meet, sum;
    long length = 0;
    int length_refusals = 0, element_refusals = 0;
    int missing = 0; // numbers asked for after the end
};

// A number from lo to hi, read as often as it takes; 0 once the input is over.
long ask(const std::string& text, std::size_t& at, long lo, long hi, int& refusals, int& missing)
{
    for (;;) {
        reading r = plain_read(text, at);
        at = r.next;
        if (r.kind == number_read::end) {
            ++missing;
            return 0;
        }
        if (r.kind == number_read::number && r.value >= lo && r.value <= hi)
            return r.value;
        ++refusals;
        at = plain_discard(text, at);
    }
}

bool contains(const std::vector<long>& v, long x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

plain_run run_plainly(const std::string& text)
{
    plain_run p;
    std::size_t at = 0;
    p.length = ask(text, at, 0, vectores::max_length, p.length_refusals, p.missing);
    for (std::vector<long>* v : {&p.a, &p.b})
        for (long k = 0; k < p.length; ++k)
            v->push_back(ask(text, at, -32768, 32767, p.element_refusals, p.missing));

    p.union_list = p.a; // repeats kept
    for (long x : p.b)
        if (!contains(p.a, x)) // vector 1 only, never what was added
            p.union_list.push_back(x);
    for (long x : p.b)
        if (contains(p.a, x))
            p.meet.push_back(x);
    p.sum = p.a;
    p.sum.insert(p.sum.end(), p.b.begin(), p.b.end());
    return p;
}

// The workspace and the screens -----------------------------------------------

[[noreturn]] void wrong(const char* what)
{
    std::fprintf(stderr, "the run differs from the plain one: %s\n", what);
    __builtin_trap();
}

bool same(const vectores::element* got, long count, const std::vector<long>& want)
{
    return count == static_cast<long>(want.size()) && std::equal(want.begin(), want.end(), got);
}

// A list as a result screen writes it: each value after two blanks.
std::string list_line(const std::vector<long>& values)
{
    std::string line;
    for (long v : values)
        line += "  " + std::to_string(v);
    return line;
}

std::size_t occurrences(std::string_view text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++count;
    return count;
}

void check_screens(std::string_view out, const plain_run& p)
{
    if (occurrences(out, "Ingrese el tamaño") != static_cast<std::size_t>(p.length_refusals) + 1 ||
        occurrences(out, "El tamaño debe ser un número entero de 0 a 20.") !=
            static_cast<std::size_t>(p.length_refusals))
        wrong("the length's prompts or refusals");
    if (occurrences(out, "Elemento ") != static_cast<std::size_t>(2 * p.length + p.element_refusals) ||
        occurrences(out, "El elemento debe ser un número entero de -32768 a 32767.") !=
            static_cast<std::size_t>(p.element_refusals))
        wrong("the elements' prompts or refusals");

    std::string vectors = "Vector 1--->\n" + list_line(p.a) + "\n\nVector 2--->\n" + list_line(p.b) + "\n\n";
    struct screen {
        std::string_view caption;
        const std::vector<long>& list;
    };
    const screen screens[] = {
        {"Unión de los dos vectores.", p.union_list},
        {"Intersección de los dos vectores.", p.meet},
        {"El segundo vector adicionado al primero.", p.sum},
    };
    std::size_t at = 0;
    for (const screen& s : screens) {
        std::string shown = vectors;
        shown.append(s.caption).append("\n").append(list_line(s.list)).append("\n");
        at = out.find(shown, at);
        if (at == std::string_view::npos)
            wrong("a result screen");
        at += shown.size();
    }
}

} // namespace

// A run in a UTF-8 locale, as most are.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One input and one output for all runs: making them costs more than a run.
    static const int in = memfd_create("in", MFD_CLOEXEC);
    static const int out = memfd_create("out", MFD_CLOEXEC);
    if (in < 0 || out < 0 || ftruncate(in, 0) != 0 ||
        pwrite(in, data, size, 0) != static_cast<ssize_t>(size) || lseek(in, 0, SEEK_SET) != 0 ||
        ftruncate(out, 0) != 0 || lseek(out, 0, SEEK_SET) != 0)
        __builtin_trap();
    static std::optional<vectores::console> made; // large: kept out of the fuzzer's stack
    vectores::console& con = made.emplace();
    vectores::console_open(con, in, out);
    vectores::workspace w;
    vectores::run(w, con);
    if (!vectores::console_close(con))
        __builtin_trap();

    const std::string text(reinterpret_cast<const char*>(data), size);
    const plain_run p = run_plainly(text);
    if (w.hasta != p.length || w.n != 2 * p.length)
        wrong("the length");
    if (!same(w.a, w.hasta, p.a) || !same(w.b, w.hasta, p.b))
        wrong("the vectors");
    if (!same(w.c, w.nec, p.union_list))
        wrong("the union");
    if (!same(w.d, w.pos, p.meet))
        wrong("the intersection");
    if (!same(w.e, w.n, p.sum))
        wrong("the addition");
    if (vectores::numbers_missing(con) != p.missing)
        wrong("the numbers missing");

    static std::string shown; // kept: its store is made once
    struct stat st = {};
    if (fstat(out, &st) != 0)
        __builtin_trap();
    shown.resize(static_cast<std::size_t>(st.st_size));
    if (pread(out, shown.data(), shown.size(), 0) != static_cast<ssize_t>(shown.size()))
        __builtin_trap();
    check_screens(shown, p);
    return 0;
}
