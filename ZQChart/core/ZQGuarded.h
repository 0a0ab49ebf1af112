// Every export runs its body through Guarded: nothing is thrown across the
// library's boundary. A failure inside (out of memory) leaves the call without
// effect and gives the export's fallback result.
#pragma once

template <typename Result, typename Body>
Result Guarded(Result fallback, Body body) {
    try {
        return body();
    } catch (...) {
        return fallback;
    }
}

template <typename Body>
void Guarded(Body body) {
    try {
        body();
    } catch (...) {
    }
}
