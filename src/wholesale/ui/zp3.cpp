/*
 * Builds a window with a row of navigator buttons above a read-only grid, and turns the buttons
 * into row moves and a delete request. The rows live in a model handed over through setLines along
 * with the callback that removes one, so this code only reads the model and moves the current row.
 */
#include "wholesale/ui/zp3.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace wholesale {

Tf_zp3::Tf_zp3(const shell::FormEnvironment& environment, QWidget* parent) : shell::FormBase(environment, parent) {
  setWindowTitle(QStringLiteral("Заявка"));
  // The window outlives its closing, so it can be shown again with the same model and callback.
  setAttribute(Qt::WA_DeleteOnClose, false);
  DBGrid1 =
      add<shell::TDBGrid>(QStringLiteral("DBGrid1"),
                          QStringList{QStringLiteral("КОД"), QStringLiteral("Наименование"), QStringLiteral("КОЛ.")});
  DBNavigator1 = add<shell::TPanel>(QStringLiteral("DBNavigator1"));
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->verticalHeader()->hide();
  DBGrid1->horizontalHeader()->setStretchLastSection(true);

  auto* navigator = new QHBoxLayout(DBNavigator1);
  navigator->setContentsMargins(0, 0, 0, 0);
  const std::pair<QStyle::StandardPixmap, int> steps[] = {{QStyle::SP_MediaSkipBackward, -2},
                                                          {QStyle::SP_MediaSeekBackward, -1},
                                                          {QStyle::SP_MediaSeekForward, 1},
                                                          {QStyle::SP_MediaSkipForward, 2},
                                                          {QStyle::SP_TrashIcon, 0}};
  // The step doubles as the button's code: 0 marks the delete button, so it is tested before
  // moveBy is called.
  for (const auto& [icon, step] : steps) {
    auto* tool = new QToolButton(DBNavigator1);
    tool->setIcon(style()->standardIcon(icon));
    tool->setFocusPolicy(Qt::NoFocus);
    navigator->addWidget(tool);
    connect(tool, &QToolButton::clicked, this, [this, step = step] { step == 0 ? deleteCurrent() : moveBy(step); });
  }
  navigator->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DBNavigator1);
  layout->addWidget(DBGrid1, 1);
  resize(420, 360);
  created();
}

Tf_zp3::~Tf_zp3() = default;

// The view does not take ownership of the model, so the model's owner must keep it alive while the
// grid shows it.
void Tf_zp3::setLines(QAbstractItemModel* lines, DeleteLine deleteLine) {
  DBGrid1->setModel(lines);
  deleteLine_ = std::move(deleteLine);
}

void Tf_zp3::showRequest(qint64 number) {
  setWindowTitle(QStringLiteral("N-") + QString::number(number));
  show();
}

void Tf_zp3::moveBy(int step) {
  QAbstractItemModel* lines = DBGrid1->model();
  // With no rows, last would be -1 and std::clamp would get a lower bound above its upper one,
  // which is undefined.
  if (!lines || lines->rowCount() == 0) return;
  const int last = lines->rowCount() - 1;
  // With no current cell row() is -1 and is raised to 0, so a step of 1 then lands on row 1.
  const int current = std::max(0, DBGrid1->currentIndex().row());
  // Single steps stop at the ends: in five rows, a step of 1 from row 4 gives 5, clamped back to
  // 4.
  const int target = step == -2 ? 0 : step == 2 ? last : std::clamp(current + step, 0, last);
  DBGrid1->setCurrentIndex(lines->index(target, 0));
}

void Tf_zp3::deleteCurrent() {
  const int row = DBGrid1->currentIndex().row();
  if (row >= 0 && deleteLine_) deleteLine_(row);
}

}  // namespace wholesale
