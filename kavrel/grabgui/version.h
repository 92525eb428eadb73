// The grabber's version text; captions and boxes cut or quote it.
#pragma once

constexpr const char* kavrelgrab_version = "kavrelgrab 0.15.2 [1999-03-16]";
