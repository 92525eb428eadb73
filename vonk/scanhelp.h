// Help scan: the extended help, a menu of help texts and topic files read
// from the library directory, one level per topic file.
#pragma once

namespace vonk {

int sh_main();
void sh_install();

} // namespace vonk
