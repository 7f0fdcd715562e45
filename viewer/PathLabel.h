#pragma once

#include <QFrame>
#include <QString>

namespace viewer {

// A bordered one-line label of fixed size. Aligned to its right edge, it cuts a text too long for
// it at its left end, so the end of a path, the file name, stays visible; aligned to its left
// edge, at its right end.
class PathLabel final : public QFrame {
    Q_OBJECT
  public:
    explicit PathLabel(QWidget* parent);

    void setRightAligned(bool right);
    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    // The text as it fits into the label.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Where the text goes: inside the border, with room on both sides.
    QRect textArea() const;

    QString caption_;
    bool rightAligned_ = false;
};

} // namespace viewer
