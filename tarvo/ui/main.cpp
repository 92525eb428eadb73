// tarvo: two-pane FTP client.
#include "app.h"

int main(int argc, char** argv) {
    return tarvo::tarvo_main(argc, argv);
}
