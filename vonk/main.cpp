// The news reader program.
#include "ruv.h"

int main(int argc, char** argv) {
    return vonk::ruv_main(argc, argv);
}
