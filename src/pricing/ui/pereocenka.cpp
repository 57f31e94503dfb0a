/*
 * Takes one repricing list, held in document_, from entry through posting to the printed act.
 * Lines come from Edit2, AddStroka or a CSV file, and model_ is reloaded after the list changes so
 * that StringGrid1 shows it. SpeedButton3Click joins the list with place_, the date and the basis
 * for postRepricing, and keeps the returned prices in oldPrices_, which the act is built from. A
 * successful posting turns the print buttons on; a refusal, a failure or closing turns them off.
 * Pickers, search, file dialogs and preview are reached through hooks.
 */
#include "pricing/ui/pereocenka.h"

#include "catalog/warehouse_store.h"
#include "pricing/repricing_act.h"
#include "pricing/ui/repricing_lines_model.h"
#include "reports/report.h"
#include "reports/ui/report_output.h"
#include "reports/ui/template_editor.h"
#include "reports/ui/template_print.h"
#include "shell/db_error.h"
#include "shell/program_folder.h"
#include "shell/ui/document_steps.h"
#include "shell/whole_file.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace stock {

namespace {

// Price cells take the keys of the price filter only; the window watches
// their editors.
class PriceCellDelegate : public QStyledItemDelegate {
 public:
  // The watcher is borrowed, not owned. Here it is the window, while the delegate belongs to the
  // grid inside that window.
  PriceCellDelegate(QObject* watcher, QObject* parent) : QStyledItemDelegate(parent), watcher_(watcher) {}

  // The view asks for a new editor when an edit begins, so the mark and the filter are set here
  // each time. eventFilter knows a price editor by its priceCell property alone; columns before
  // RepricingRetail keep the ordinary editor.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (index.column() >= RepricingRetail && editor) {
      editor->setProperty("priceCell", true);
      editor->installEventFilter(watcher_);
    }
    return editor;
  }

 private:
  QObject* watcher_;
};

}  // namespace

// The order matters: controls come first, then the model, layout, filters and default hooks, then
// the signals. registerPickers and created() run last, when everything they may touch exists.
Tf_pereocenka::Tf_pereocenka(const shell::FormEnvironment& environment, shell::ShellServices& services, QWidget* parent)
    : FormBase(environment, parent), services_(services) {
  setWindowTitle(QStringLiteral("Переоценка"));
  resize(760, 520);

  GroupBox1 = add<shell::TGroupBox>("GroupBox1", QString());
  Label1 = addTo<shell::TLabel>(GroupBox1, "Label1", QStringLiteral("дата"));
  DateEdit1 = addTo<shell::TDateEdit>(GroupBox1, "DateEdit1");
  Label2 = addTo<shell::TLabel>(GroupBox1, "Label2", QStringLiteral("фирма"));
  DBEdit3 = addTo<shell::TDBEdit>(GroupBox1, "DBEdit3");
  Label3 = addTo<shell::TLabel>(GroupBox1, "Label3", QStringLiteral("склад"));
  DBEdit2 = addTo<shell::TDBEdit>(GroupBox1, "DBEdit2");
  Label4 = addTo<shell::TLabel>(GroupBox1, "Label4", QStringLiteral("Основание"));
  Edit1 = addTo<shell::TEdit>(GroupBox1, "Edit1");
  Label5 = addTo<shell::TLabel>(GroupBox1, "Label5", QStringLiteral("Код / Штрих код"));
  Edit2 = addTo<shell::TEdit>(GroupBox1, "Edit2");
  SpeedButton5 = add<shell::TSpeedButton>("SpeedButton5", QStringLiteral("Подбор "));
  SpeedButton3 = add<shell::TSpeedButton>("SpeedButton3", QStringLiteral("Провести"));
  SpeedButton4 = add<shell::TSpeedButton>("SpeedButton4", QStringLiteral("Печать акта"));
  SpeedButton6 = add<shell::TSpeedButton>("SpeedButton6", QStringLiteral("Редактор шаблона"));
  SpeedButton8 = add<shell::TSpeedButton>("SpeedButton8", QStringLiteral("Печать ценника"));
  SpeedButton9 = add<shell::TSpeedButton>("SpeedButton9", QStringLiteral("Очистить"));
  SpeedButton10 = add<shell::TSpeedButton>("SpeedButton10", QStringLiteral("Экспорт"));
  SpeedButton11 = add<shell::TSpeedButton>("SpeedButton11", QStringLiteral("Импорт"));
  SpeedButton7 = add<shell::TSpeedButton>("SpeedButton7", QStringLiteral("Закрыть"));
  MenuItem1 = add<shell::TMenuItem>("MenuItem1", QStringLiteral("Удалить строку"));
  MenuItem2 = add<shell::TMenuItem>("MenuItem2", QStringLiteral("Очистить таблицу"));
  MenuItem3 = add<shell::TMenuItem>("MenuItem3", QStringLiteral("Поиск (Ctrl+F)"));

  // Both fields only display place_. They change through the pickers, which eventFilter opens on a
  // mouse press.
  DBEdit3->setReadOnly(true);
  DBEdit2->setReadOnly(true);
  DBEdit3->setToolTip(QStringLiteral("Подбор по  щелчку "));
  DBEdit2->setToolTip(QStringLiteral("Подбор по  щелчку "));
  Edit2->setToolTip(QStringLiteral("Выбор по  коду или штрихкоду"));
  SpeedButton4->setToolTip(QStringLiteral("Печать акта переоценки"));
  SpeedButton8->setToolTip(QStringLiteral("Печать акта переоценки"));
  SpeedButton10->setToolTip(QStringLiteral("Экспорт таблицы в CSV файл"));
  SpeedButton11->setToolTip(QStringLiteral("Импорт таблицы из CSV файла"));
  // There is nothing to print until a posting has delivered the old prices.
  setPrintButtons(false);

  StringGrid1 = add<QTableView>(QStringLiteral("StringGrid1"));
  model_ = new RepricingLinesModel(document_, this);
  StringGrid1->setModel(model_);
  // A view does not take ownership of its delegate, so the grid is also given as its parent and
  // deletes it.
  StringGrid1->setItemDelegate(new PriceCellDelegate(this, StringGrid1));
  StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
  StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  StringGrid1->setColumnWidth(RepricingName, 300);
  StringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates, which is why the viewport maps it to the screen.
  // The menu lives only for this call; its actions belong to the window and outlive it.
  connect(StringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    QMenu menu(this);
    menu.addAction(MenuItem1);
    menu.addAction(MenuItem2);
    menu.addAction(MenuItem3);
    menu.exec(StringGrid1->viewport()->mapToGlobal(at));
  });

  auto* header = new QGridLayout(GroupBox1);
  header->addWidget(Label1, 0, 0);
  header->addWidget(DateEdit1, 1, 0);
  header->addWidget(Label2, 0, 1);
  header->addWidget(DBEdit3, 1, 1);
  header->addWidget(Label3, 0, 2);
  header->addWidget(DBEdit2, 1, 2);
  header->addWidget(Label4, 2, 0);
  header->addWidget(Edit1, 3, 0, 1, 3);
  header->addWidget(Label5, 4, 0);
  header->addWidget(Edit2, 5, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  for (shell::TSpeedButton* button : {SpeedButton5, SpeedButton3, SpeedButton4, SpeedButton6, SpeedButton8,
                                      SpeedButton9, SpeedButton10, SpeedButton11, SpeedButton7})
    buttons->addWidget(button);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addLayout(buttons);
  layout->addWidget(StringGrid1, 1);

  // The casts give the list one element type, which the braces need with pointers to different
  // widget classes. Price editors are not listed, as the delegate adds the filter to each one.
  for (QObject* watched :
       {static_cast<QObject*>(DateEdit1), static_cast<QObject*>(DBEdit2), static_cast<QObject*>(DBEdit3),
        static_cast<QObject*>(Edit1), static_cast<QObject*>(Edit2), static_cast<QObject*>(StringGrid1)})
    watched->installEventFilter(this);

  const QString filter = shell::qtFileFilter(QStringLiteral("CSV - файлы|*.csv|Все|*"));
  // The hooks set here are defaults that can be replaced after construction. Others stay empty
  // until the surrounding program sets them, so they are tested at the moment of use.
  hooks.chooseSaveFile = [this, filter] { return QFileDialog::getSaveFileName(this, QString(), QString(), filter); };
  hooks.chooseOpenFile = [this, filter] { return QFileDialog::getOpenFileName(this, QString(), QString(), filter); };
  hooks.design = [this](const QString& templatePath, QString* error) {
    // The template path is captured by value because the editor may call this after the hook has
    // returned. The text it hands over is what it holds at that moment, so a preview can show
    // changes before they are saved.
    auto prepareText = [this, templatePath](const QString& text, reports::PreparedReport* prepared, QString* failure) {
      return prepareActFrom(templatePath, prepared, failure, &text);
    };
    // The constructor's parameter hides the method of the same name, so this-> is needed to reach
    // the method.
    return reports::openTemplateEditor(editor_, this->environment(), templatePath, prepareText, error);
  };

  connect(Edit2, &QLineEdit::returnPressed, this, &Tf_pereocenka::Edit2Enter);
  // The hook is looked up at each click, so one that is set after the window was built still
  // works.
  connect(SpeedButton5, &QToolButton::clicked, this, [this] {
    if (hooks.openPicker) hooks.openPicker();
  });
  connect(SpeedButton3, &QToolButton::clicked, this, &Tf_pereocenka::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &Tf_pereocenka::SpeedButton4Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &Tf_pereocenka::SpeedButton6Click);
  connect(SpeedButton8, &QToolButton::clicked, this, &Tf_pereocenka::SpeedButton8Click);
  connect(SpeedButton9, &QToolButton::clicked, this, &Tf_pereocenka::SpeedButton9Click);
  connect(SpeedButton10, &QToolButton::clicked, this, &Tf_pereocenka::SpeedButton10Click);
  connect(SpeedButton11, &QToolButton::clicked, this, &Tf_pereocenka::SpeedButton11Click);
  connect(SpeedButton7, &QToolButton::clicked, this, [this] {
    setPrintButtons(false);
    close();
  });
  connect(MenuItem1, &QAction::triggered, this, &Tf_pereocenka::MenuItem1Click);
  connect(MenuItem2, &QAction::triggered, this, &Tf_pereocenka::SpeedButton9Click);
  connect(MenuItem3, &QAction::triggered, this, [this] {
    if (hooks.openSearch) hooks.openSearch();
  });

  registerPickers();
  created();
}

Tf_pereocenka::~Tf_pereocenka() = default;

// The pickers write the chosen firm and warehouse back through the window's caller codes.
void Tf_pereocenka::registerPickers() {
  // Only the firm's code is taken from the choice; setFirm reads the name itself. After the picker
  // closes, the focus returns to the code field so that entry can go on.
  firmCaller_ = catalog::PostCallers::shared().add(
      kFirmCaller,
      {.filter = catalog::postListOf(catalog::PostFilter::OwnFirms),
       .newEntries = catalog::NewEntries::Unchanged,
       .writeBack = [this](const catalog::PickedFirm& firm) { setFirm(firm.code()); },
       .afterClose = [this] { focusCodeField(); }},
      QStringLiteral("Tf_pereocenka"));
  // The window is registered together with its callback, and the chosen key goes to setWarehouse,
  // the counterpart of setFirm.
  catalog::SkladCallers::of(services_).registerWriteBack(
      kWarehouseCaller, this, [this](const catalog::WarehouseChoice& choice) { setWarehouse(choice.key); });
}

// Opens the window on an empty list with today's date. The place is read before the rights are
// tested, so a call with rights of 3 or less still refreshes the date and names but neither clears
// the list nor shows the window; 4 is the lowest value that does.
void Tf_pereocenka::openFromMenu(int rights, const QPoint& mainTopLeft) {
  move(mainTopLeft.x(), mainTopLeft.y() + 35);
  DateEdit1->setDate(QDate::currentDate());
  try {
    // A warehouse setting that is not a number becomes 0 through toInt. If the read throws, the
    // assignment does not happen and place_ keeps what it had.
    place_ = readRepricingPlace(services_.db(), services_.settings.firm, services_.settings.sklad.trimmed().toInt());
  } catch (const shell::DbError&) {
    // The opening goes on; the names stay empty.
  }
  showPlace();
  if (rights <= 3) return;
  // The reset comes before the titles, as they are asked of the document in its new state. The old
  // prices belong to the former list and go with it.
  document_.reset(services_.settings.cenap);
  model_->setTitles(document_.columnTitles(services_.messages));
  model_->reload();
  oldPrices_.clear();
  Edit2->clear();
  show();
  raise();
  activateWindow();
  Edit2->setFocus();
}

void Tf_pereocenka::showPlace() {
  DBEdit3->setText(place_.firmName);
  DBEdit2->setText(place_.warehouseName);
}

// Appends one line and makes it current, so the user sees what was added and can go on to its
// prices.
void Tf_pereocenka::AddStroka(const QString& code, const QString& name, const QString& retail, const QString& purchase,
                              const QString& maker) {
  document_.appendLine(code, name, retail, purchase, maker);
  model_->reload();
  StringGrid1->setCurrentIndex(model_->index(document_.lineCount() - 1, RepricingCode));
}

// Reloads once after the whole batch instead of once per line. An empty batch returns early and
// leaves the selection alone.
void Tf_pereocenka::AddStroka(const std::vector<BatchLine>& lines) {
  if (lines.empty()) return;
  for (const BatchLine& line : lines) document_.appendLine(line.code, line.name, line.retail, line.purchase);
  model_->reload();
  StringGrid1->setCurrentIndex(model_->index(document_.lineCount() - 1, RepricingCode));
}

// Only the firm changes: the current warehouse is passed along, so the new place_ holds both. When
// the read throws, place_ is not assigned, and showPlace puts the previous names back.
void Tf_pereocenka::setFirm(const QString& firmCode) {
  try {
    place_ = readRepricingPlace(services_.db(), firmCode, place_.warehouse);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  showPlace();
  focusCodeField();
}

// The mirror of setFirm: the firm is kept and the warehouse replaced, with the same fallback to
// the previous place.
void Tf_pereocenka::setWarehouse(int warehouse) {
  try {
    place_ = readRepricingPlace(services_.db(), place_.firmCode, warehouse);
  } catch (const shell::DbError& error) {
    say(error.text());
  }
  showPlace();
  focusCodeField();
}

// Used after a choice in another window, so this one is shown and raised before the field takes
// the focus.
void Tf_pereocenka::focusCodeField() {
  show();
  raise();
  activateWindow();
  Edit2->setFocus();
}

// The field is emptied before the look-up, so it is ready for the next code whether or not this
// one is found.
void Tf_pereocenka::Edit2Enter() {
  const QString field = Edit2->text();
  Edit2->clear();
  try {
    const int before = document_.lineCount();
    // A true result alone does not prove a new line, so the count is compared too. With 4 lines
    // before and 5 after, the grid is reloaded and row 4, the new last one, becomes current.
    if (enterCode(services_.db(), document_, field, place_.warehouse) && document_.lineCount() > before) {
      model_->reload();
      StringGrid1->setCurrentIndex(model_->index(document_.lineCount() - 1, RepricingCode));
    }
  } catch (const shell::DbError& error) {
    say(error.text());
  }
}

// Hands the whole list over in one call and then only reacts to the status; the messages come
// through the context. An invalid date falls back to today.
void Tf_pereocenka::SpeedButton3Click() {
  const sale::SaleContext context{services_, [this](const QString& text) { say(text); }, {}};
  RepricingHeader header;
  header.stockDate = DateEdit1->date().isValid() ? DateEdit1->date() : QDate::currentDate();
  header.warehouse = place_.warehouse;
  header.firmCode = place_.firmCode;
  header.basis = Edit1->text();
  const RepricingResult result = postRepricing(context, document_, header);
  switch (result.status) {
    case RepricingStatus::Posted:
      // Kept because the catalogue now holds the new prices, and the act needs those from before
      // the posting.
      oldPrices_ = result.oldPrices;
      setPrintButtons(true);
      break;
    case RepricingStatus::Failed:
    case RepricingStatus::Refused:
      setPrintButtons(false);
      // The grid keeps the list, on the line the refusal named.
      if (result.line > 0) StringGrid1->setCurrentIndex(model_->index(result.line - 1, RepricingCode));
      break;
    // Nothing was written this time, so the buttons and the old prices from an earlier posting
    // stay as they are.
    case RepricingStatus::Nothing:
    case RepricingStatus::PostedBefore:
      break;
  }
}

// Shared by printing and the template editor. The data comes from the current list and oldPrices_;
// text carries the editor's own template text and is null when the act is printed.
bool Tf_pereocenka::prepareActFrom(const QString& path, reports::PreparedReport* prepared, QString* error,
                                   const QString* text) {
  std::vector<reports::DataSource> sources;
  try {
    sources.push_back(repricingActSource(services_.db(), services_.messages, document_, oldPrices_));
  } catch (const shell::DbError& e) {
    if (error) *error = e.text();
    return false;
  }
  return reports::prepareTemplate(path, sources, {}, prepared, error, text);
}

bool Tf_pereocenka::prepareAct(reports::PreparedReport* prepared, QString* error) {
  if (!prepareActFrom(shell::resolveProgramPath(QString::fromLatin1(kRepricingActTemplate)), prepared, error))
    return false;
  // The title is set after the preparation has succeeded, so a failed act gets none.
  prepared->title = QStringLiteral("Накладная");
  return true;
}

void Tf_pereocenka::SpeedButton4Click() {
  reports::prepareAndShow(
      [this](reports::PreparedReport* prepared, QString* error) { return prepareAct(prepared, error); }, hooks.preview,
      this, [this](const QString& error) { say(error); });
}

void Tf_pereocenka::SpeedButton6Click() {
  if (!hooks.design) return;
  QString error;
  if (!hooks.design(shell::resolveProgramPath(QString::fromLatin1(kRepricingActTemplate)), &error)) {
    // The hook may return false without an error text; then nothing is said and the button stays
    // on.
    if (!error.isEmpty()) say(error);
    return;
  }
  // Off after a successful call, until the next posting turns the three print buttons on together.
  SpeedButton6->setEnabled(false);
}

// Builds one entry per line that has a code: code 15 with the name "Чай" gives "15  Чай", with two
// spaces between. Lines without a code are left out, and the list may be empty when it is passed
// on.
void Tf_pereocenka::SpeedButton8Click() {
  QStringList items;
  for (int line = 0; line < document_.lineCount(); ++line) {
    const QString code = document_.cell(line, RepricingCode).trimmed();
    if (code.isEmpty()) continue;
    items << code + QStringLiteral("  ") + document_.cell(line, RepricingName).trimmed();
  }
  if (hooks.openPriceTags) hooks.openPriceTags(items);
  SpeedButton4->setEnabled(true);
}

// Serves both the button and MenuItem2. It empties the list on screen only; prices already posted
// are not touched.
void Tf_pereocenka::SpeedButton9Click() {
  document_.clear();
  model_->reload();
}

void Tf_pereocenka::MenuItem1Click() {
  const QModelIndex current = StringGrid1->currentIndex();
  // With no current row, or when the document refuses the removal, the grid is left alone and not
  // reloaded.
  if (!current.isValid() || !document_.removeLine(current.row())) return;
  model_->reload();
}

void Tf_pereocenka::SpeedButton10Click() {
  if (!hooks.chooseSaveFile) return;
  QString path = hooks.chooseSaveFile();
  if (path.isEmpty()) return;
  // A name without a suffix gets one: "prices" is saved as "prices.csv", while "prices.txt" stays
  // as typed. An empty path before this means the dialog was cancelled.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
  // An older file of that name stays whole unless the new one is on the disk.
  if (const QString error = shell::writeWholeFile(path, document_.toCsv()); !error.isEmpty()) {
    say(QStringLiteral("Файл ") + path +
        QStringLiteral(" недоступен для записи! Открыт в другой программе (Excel)?\n") + error);
    return;
  }
  say(QStringLiteral("Сохранено в ") + path);
}

void Tf_pereocenka::SpeedButton11Click() {
  if (!hooks.chooseOpenFile) return;
  const QString path = hooks.chooseOpenFile();
  if (path.isEmpty()) return;
  QFile file(path);
  // The file is opened before the list is touched, so one that cannot be read leaves the lines as
  // they were.
  if (!file.open(QIODevice::ReadOnly)) {
    say(QStringLiteral("Файл ") + path + QStringLiteral(" не удалось прочитать: ") + file.errorString());
    return;
  }
  document_.fromCsv(file.readAll());
  model_->reload();
}

// The three buttons change together here. SpeedButton6Click and SpeedButton8Click each set a
// single one afterwards.
void Tf_pereocenka::setPrintButtons(bool enabled) {
  SpeedButton4->setEnabled(enabled);
  SpeedButton6->setEnabled(enabled);
  SpeedButton8->setEnabled(enabled);
}

// Handles mouse presses on the firm and warehouse fields, then keys in price editors, then the
// window's shortcuts. A true result swallows the event; what is not handled goes to FormBase.
bool Tf_pereocenka::eventFilter(QObject* watched, QEvent* event) {
  // The fields open their pickers only while settings.msklad is on. The press itself is not
  // swallowed and goes on to FormBase.
  if (event->type() == QEvent::MouseButtonPress && services_.settings.msklad) {
    if (watched == DBEdit3 && hooks.chooseFirm) hooks.chooseFirm();
    if (watched == DBEdit2 && hooks.chooseWarehouse) hooks.chooseWarehouse();
  }
  if (event->type() != QEvent::KeyPress) return FormBase::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched->property("priceCell").toBool()) {
    // Keys that end the edit, move or delete go straight to the editor, past FormBase. The
    // empty-text test must stay ahead of at(0), which needs at least one character; keys such as
    // Shift have none.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape ||
        key->key() == Qt::Key_Tab || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
        key->key() == Qt::Key_Delete || key->text().isEmpty())
      return false;
    const QChar typed = key->text().at(0);
    // The filter answers with the character to enter, or null to refuse it; a separator setting
    // that is null counts as a point. If it answers '.' to a typed ',', the point is inserted here
    // and the comma is swallowed, so only one of them reaches the cell.
    const QChar passed =
        priceCellChar(typed, services_.settings.mydelimitter.isNull() ? QChar(u'.') : services_.settings.mydelimitter);
    if (passed.isNull()) return true;
    if (passed != typed) {
      if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->insert(QString(passed));
      return true;
    }
    return false;
  }
  if (key->key() == Qt::Key_F8) {
    if (hooks.openPicker) hooks.openPicker();
    return true;
  }
  // Ctrl+F works from the code field and the grid only, while F8 above works from every watched
  // control.
  if ((watched == Edit2 || watched == StringGrid1) && key->key() == Qt::Key_F &&
      (key->modifiers() & Qt::ControlModifier)) {
    if (hooks.openSearch) hooks.openSearch();
    return true;
  }
  return FormBase::eventFilter(watched, event);
}

void Tf_pereocenka::closeEvent(QCloseEvent* event) {
  // The question is asked only for a list that has lines and is not posted. Ignoring the event
  // keeps the window open with its lines and its buttons unchanged.
  if (!document_.isEmpty() && !document_.posted() && !shell::mayDropUnsavedLines(this, hooks.askYesNo)) {
    event->ignore();
    return;
  }
  // The shared connection stays: other windows' lists and unsaved work live on it.
  setPrintButtons(false);
  FormBase::closeEvent(event);
}

}  // namespace stock
