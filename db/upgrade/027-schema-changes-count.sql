/*
 * Upgrade step 27: the database counts its committed changes of the schema,
 * whoever makes them (a desk's script, an outside tool), so that every desk
 * prepares its kept statements again before it writes with a table's old
 * shape.
 */

CREATE GENERATOR GEN_SCHEMA_CHANGES;

SET TERM ^ ;

/* A change of the schema marks its transaction. */
CREATE TRIGGER TR_SCHEMA_CHANGE_MARK
ACTIVE AFTER ANY DDL STATEMENT POSITION 0
AS
  DECLARE VARIABLE R INTEGER;
BEGIN
  R = RDB$SET_CONTEXT('USER_TRANSACTION', 'DERADO7RE_SCHEMA_CHANGED', '1');
END^

/* The count moves when the marked transaction commits. */
CREATE TRIGGER TR_SCHEMA_CHANGE_COUNT
ACTIVE ON TRANSACTION COMMIT POSITION 0
AS
  DECLARE VARIABLE N BIGINT;
BEGIN
  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'DERADO7RE_SCHEMA_CHANGED') IS NOT NULL) THEN
    N = GEN_ID(GEN_SCHEMA_CHANGES, 1);
END^

SET TERM ; ^
