// One run, from the length screen to the closing pause. There is no way back
// and no second run: each screen comes once, in this order.
#include "dialogue/flow.h"

#include "dialogue/entry.h"
#include "results/addition.h"
#include "results/intersection.h"
#include "results/union.h"

namespace vectores {

namespace {

// Clear-and-pause: the line ends, the prompt with the cursor behind it, one
// key, and then an empty screen for what comes next.
void pause_then_clear(console& con, std::string_view prompt, std::string_view rest)
{
    put_line_ends(con, 2);
    put(con, prompt);
    put(con, rest);
    getch(con);
    clrscr(con);
}

} // namespace

void run(workspace& w, console& con)
{
    clrscr(con);
    enter_length(w, con);
    clrscr(con);

    enter_vector1(w, con);
    pause_then_clear(con, "Presione una tecla para continuar...", "");
    enter_vector2(w, con);
    pause_then_clear(con, "Presione una tecla para continuar...", "");

    union_stage(w, con);
    pause_then_clear(con, "Presione una tecla para mostrar la intersección de ", "los dos vectores.");
    intersection_stage(w, con);
    pause_then_clear(con, "Presione una tecla para mostrar el segundo vector ", "adicionado al primero.");
    addition_stage(w, con);

    // The closing pause leaves the last screen as it stands.
    put_line_ends(con, 3);
    put(con, "PRESIONE UNA TECLA PARA TERMINAR...");
    getch(con);
}

} // namespace vectores
