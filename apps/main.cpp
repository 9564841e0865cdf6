/*
 * Prints one fixed line and exits with status 0.
 */
#include <cstdio>

int main() {
    std::puts("yardfront");
    return 0;
}
