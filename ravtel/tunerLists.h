// The lists the channel setup and the scan share: the frequency tables,
// and the norms the card's tuner offers at the position of their number.
#pragma once

class QComboBox;
class v4lxif;

void fillCountryList(QComboBox* list);
void fillNormList(QComboBox* list, v4lxif& device);
