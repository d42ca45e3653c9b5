// The intersection. The scan of vector 1 stops at the first match, so an
// element of vector 2 adds one entry at most, however often vector 1 holds it.
#include "results/intersection.h"
#include "results/layout.h"

namespace vectores {

void compute_intersection(workspace& w)
{
    w.pos = 0;
    for (w.k = 0; within(w.k, w.n); ++w.k)
        for (w.i = 0; within(w.i, w.n); ++w.i)
            if (w.b[w.k] == w.a[w.i] && w.pos < meet_capacity) {
                w.d[w.pos] = w.b[w.k];
                ++w.pos;
                w.i = w.n; // the loop's own step carries it past the end
            }
}

void intersection_stage(workspace& w, console& con)
{
    compute_intersection(w);
    show_result(w, con, "INTERSECCION", w.n, "Intersección de los dos vectores.",
                {w.d, w.pos, meet_capacity});
}

} // namespace vectores
