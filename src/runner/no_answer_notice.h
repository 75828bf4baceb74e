// SPDX-FileCopyrightText: 2026 Vantrel contributors
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QString>

#include <memory>

class QMessageBox;

// What the user learns when a launch found another copy that holds the lock and
// does not answer, most often one that is still ending: that nothing opened, and
// why. A launch never ends without a word.
namespace NoAnswerNotice {
QString text();
// The box that shows the text; the caller decides how it is shown.
std::unique_ptr<QMessageBox> box();
// One line on standard error, then the box where the process runs widgets (a
// QApplication); returns when the user closed it.
void tell();
}
