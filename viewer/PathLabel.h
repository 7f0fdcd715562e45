#pragma once

#include <QFrame>
#include <QString>

namespace viewer {

// A bordered one-line label of fixed size that shows its text aligned to its right edge. A text
// too long for it is cut at its left end, so the end of a path, the file name, stays visible.
class PathLabel final : public QFrame {
    Q_OBJECT
  public:
    explicit PathLabel(QWidget* parent);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
};

} // namespace viewer
