// The dialogs read a list's position as the norm or table number.
#include "tunerLists.h"

#include "country.h"
#include "v4lxif.h"

#include <QComboBox>

void fillCountryList(QComboBox* list) {
    for (int i = 0; i < 11; ++i)
        list->addItem(QString::fromLatin1(country::names[i]));
}

void fillNormList(QComboBox* list, v4lxif& device) {
    const char* const normNames[] = {"PAL", "NTSC", "SECAM", "AUTO"};
    unsigned flags = device.getTunerFlags();
    for (int n = 0; n < 4; ++n)
        if (flags & (1u << n)) list->insertItem(n, normNames[n]);
    list->setCurrentIndex(device.getChannelNorm());
}
