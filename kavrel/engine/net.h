// The network transport's row operations for the stream layer.
#pragma once

#include "stream.h"

void net_open_write(stream_end& e);
void net_open_read(stream_end& e);
void net_open_numbered(stream_end& e);
void net_next_write(stream_end& e, int n);
void net_next_read(stream_end& e, int& n);
void net_unread(stream_end& e);
void net_close_write(stream_end& e);
