// An upgrade step's file (db/upgrade) run in one transaction: its CREATE statements make the database so.
#pragma once

#include "shell/db.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace admin {

// The statements of a step file: ended by the terminator (";" until a "SET
// TERM" changes it), the comments before each statement left out and those
// inside kept (a procedure's body keeps its notes).
QStringList splitStepScript(const QString& script);

// Runs a step file in the current transaction, committing nothing. Written
// as db/create.sql writes the schema, its statements mean "make it so":
// - CREATE TABLE brings the table to the definition (reconcileTable);
// - CREATE GENERATOR makes a generator that is missing;
// - CREATE INDEX makes an index that is missing or differs, and activates it;
// - DROP INDEX drops an index that is there;
// - CREATE PROCEDURE and CREATE TRIGGER create or replace;
// anything else runs as it stands. A COMMIT is refused: a step is one
// transaction. `before` is told each statement's first line before it runs.
// Throws shell::DbError with the statement and the server's text, and
// std::invalid_argument for a file it cannot read.
void runStepScript(shell::Db& db, const QString& script,
                   const std::function<void(const QString& statement)>& before = {});

}  // namespace admin
