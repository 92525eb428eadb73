// pelko: the Motif FTP client.
#include "client_window.h"

int main(int argc, char** argv) {
    return PelkoMain(argc, argv);
}
