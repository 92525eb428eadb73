/* A mode-line program that answers at once, for timing kelmo's own work. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 6) return 1;
    long w = atol(argv[1]), h = atol(argv[2]), clock = atol(argv[3]) / 1000000;
    printf("%ld\n%s\nModeline \"%ldx%ld\" %ld %ld %ld %ld %ld %ld %ld %ld %ld\n",
           atol(argv[4]) / 1000, argv[5], w, h, clock, w, w + 40, w + 200, w + 300, h, h + 3, h + 9,
           h + 30);
    return 0;
}
