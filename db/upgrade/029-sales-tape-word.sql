/*
 * Upgrade step 29: a sale's journal row keeps the cashier's word on the
 * register's tape (FTAPE: 1 the receipt is on it, 2 it is not) where the
 * register could not tell whether the receipt printed, so that a Z report
 * names the sales whose receipt rests on that word.
 */

SET TERM ^ ;

/* Added only where it is missing, so that the step can run again over a
   database that already has it. */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'TJRASCHOD' AND RDB$FIELD_NAME = 'FTAPE')) THEN
    EXECUTE STATEMENT 'ALTER TABLE TJRASCHOD ADD FTAPE SMALLINT';
END^

SET TERM ; ^
