// Fallback resources of the "Tarvo" application class.
#pragma once

namespace tarvo {

char** fallback_resources(); // ends with a null entry
int fallback_resource_count();

} // namespace tarvo
