// A verifier that never prints a verdict: it waits until it is killed. The server tests run it in
// place of quorlin-verify to see the deadline end it.
#include <unistd.h>

int main() {
    for (;;)
        ::pause();
}
