// The addition: vector 2 appended behind the copy of vector 1 that vector
// entry left in e. n serves as the next free position, so hasta keeps the
// length for the screen.
#include "results/addition.h"
#include "results/layout.h"

namespace vectores {

void compute_addition(workspace& w)
{
    w.hasta = w.n;
    for (w.k = 0; within(w.k, w.hasta) && w.n < list_capacity; ++w.k) {
        w.e[w.n] = w.b[w.k];
        ++w.n;
    }
}

void addition_stage(workspace& w, console& con)
{
    compute_addition(w);
    show_result(w, con, "ADICION", w.hasta, "El segundo vector adicionado al primero.",
                {w.e, static_cast<element>(2 * w.hasta), list_capacity});
}

} // namespace vectores
