// The tool bar's two-digit program number: amber segments on black.
#pragma once

class QLCDNumber;
class QWidget;

QLCDNumber* makeProgramDisplay(QWidget* parent);
