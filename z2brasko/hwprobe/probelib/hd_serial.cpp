// Serial-port probe: the lines the kernel's serial driver lists.
#include <cstring>
#include <string>

#include "hd_probes.h"

// Turns each line of the serial driver's list that shows a baud rate or a transmit count into a
// communication record with its port and interrupt. The first line is read and dropped, and at
// most 44 more are looked at. "0: uart:16550A port:000003F8 irq:4 tx:0" becomes /dev/ttyS0 with
// port 0x3f8, interrupt 4 and no baud resource.
void hd_probe_serial(const hd_query*) {
    FILE* f = hd_open_file("/proc/tty/driver/serial");
    if (!f) return;
    char line[256], uart[32];
    if (!fgets(line, sizeof line, f)) {
        fclose(f);
        return;
    }
    for (int n = 0; n < 44 && fgets(line, sizeof line, f); ++n) {
        unsigned number, port, irq, baud = 0;
        if (sscanf(line, "%u: uart:%31s port:%x irq:%u baud:%u", &number, uart, &port, &irq,
                   &baud) != 5 &&
            sscanf(line, "%u: uart:%31s port:%x irq:%u tx:%*u", &number, uart, &port, &irq) != 4)
            continue;
        // The second form only reads when a transmit count follows.
        if (!baud && !strstr(line, " tx:")) continue;
        hd_t* d = hd_new_record();
        d->base_class = bc_comm;
        d->func = number;
        d->dev_name = hd_strdup(uart);
        d->unix_dev_name = hd_strdup(("/dev/ttyS" + std::to_string(number)).c_str());
        if (baud) hd_add_res(&d->res, res_baud, baud, 0, 0);
        hd_add_res(&d->res, res_io, port, 0, 0);
        hd_add_res(&d->res, res_irq, irq, 0, 0);
    }
    fclose(f);
}
