#pragma once

#include <QLabel>

namespace viewer {

// A bordered one-line label that sizes itself to its text whenever the text changes, keeping its
// left and top: as wide as the text and as high as one line of it, border included.
class AutoSizeLabel final : public QLabel {
    Q_OBJECT
  public:
    explicit AutoSizeLabel(QWidget* parent);

    void setCaption(const QString& caption);
};

} // namespace viewer
