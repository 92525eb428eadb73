// The ISA Plug-and-Play probe's raw-data print.
#pragma once

#include "hd.h"

void hd_isapnp_print(const hd_isapnp_list& list);
