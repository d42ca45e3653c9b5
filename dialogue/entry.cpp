// Vector entry. Every number is read until one in range comes: a typo is
// refused on the spot, with a message, and its line is thrown away, so that no
// later number is taken from the wrong place. At the end of the input every
// number still unread is 0, and the run goes on without waiting.
#include "dialogue/entry.h"

namespace vectores {

namespace {

using prompt_writer = void (*)(console&, element);

void length_prompt(console& con, element)
{
    put(con, "Ingrese el tamaño que tendrán los vectores:   ");
}

void element_prompt(console& con, element k)
{
    put(con, "Elemento ");
    put_number(con, k);
    put(con, ": ");
}

// Writes the prompt for k and reads a number from lo to hi, as often as it takes.
element ask(console& con, prompt_writer prompt, element k, long lo, long hi, std::string_view refusal)
{
    for (;;) {
        prompt(con, k);
        long value = 0;
        number_read r = read_number(con, value);
        if (r == number_read::end)
            return 0;
        if (r == number_read::number && value >= lo && value <= hi)
            return static_cast<element>(value);
        start_line(con);
        put(con, refusal);
        put_line_ends(con, 1);
        discard_line(con);
    }
}

element ask_element(console& con, element k)
{
    return ask(con, element_prompt, k, -32768, 32767,
               "El elemento debe ser un número entero de -32768 a 32767.");
}

} // namespace

void enter_length(workspace& w, console& con)
{
    w.n = ask(con, length_prompt, 0, 0, max_length, "El tamaño debe ser un número entero de 0 a 20.");
}

void enter_vector1(workspace& w, console& con)
{
    put(con, "Ingrese los elementos del vector 1--->");
    put_line_ends(con, 1);
    put(con, "No debe repetir datos en el vector 1.");
    put_line_ends(con, 2);
    for (w.i = 0; within(w.i, w.n); ++w.i) {
        w.a[w.i] = ask_element(con, static_cast<element>(w.i + 1));
        w.c[w.i] = w.a[w.i];
        w.e[w.i] = w.a[w.i];
    }
}

void enter_vector2(workspace& w, console& con)
{
    put(con, "Ingrese los elementos del vector 2--->");
    put_line_ends(con, 1);
    put(con, "No debe repetir datos en el vector 2.");
    put_line_ends(con, 2);
    for (w.i = 0; within(w.i, w.n); ++w.i)
        w.b[w.i] = ask_element(con, static_cast<element>(w.i + 1));
}

} // namespace vectores
