// The union. Each element of vector 2 is looked for in vector 1 only, never
// among the entries already appended, so vector 1's own repeated values stay
// as typed and a new value comes once for each time vector 2 holds it.
#include "results/union.h"
#include "results/layout.h"

namespace vectores {

void compute_union(workspace& w)
{
    w.nec = static_cast<element>(w.n - 1); // the last entry of vector 1's copy
    for (w.k = 0; within(w.k, w.n); ++w.k) {
        w.i = 0;
        while (within(w.i, w.n) && w.b[w.k] != w.a[w.i])
            ++w.i;
        if (w.i > w.n - 1 && w.nec < list_capacity - 1) {
            ++w.nec;
            w.c[w.nec] = w.b[w.k];
        }
    }
    ++w.nec; // from the last position to the count
}

void union_stage(workspace& w, console& con)
{
    compute_union(w);
    show_result(w, con, "UNION", w.n, "Unión de los dos vectores.", {w.c, w.nec, list_capacity});
}

} // namespace vectores
