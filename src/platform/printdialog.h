#pragma once

#include <QtGlobal>

class QPrinter;
class QWidget;

// The system's print dialog for `printer`: true when the user chose to print.
// It lives in the print part (platform/parts.h), which brings the print library.
extern "C" Q_DECL_EXPORT bool glimmoraPrintDialog(QWidget* parent, QPrinter* printer);
