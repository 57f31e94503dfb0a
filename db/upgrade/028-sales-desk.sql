/*
 * Upgrade step 28: each sale's journal row keeps the desk that saved it, so
 * that a desk's Z report purges its own unposted sales only: never another
 * desk's sale while that desk prints its receipt, nor its deferred sales.
 * The desk comes from the saving connection's session (the program names
 * it at connect). Rows saved before the step keep no desk: no Z on a server
 * purges them.
 */

SET TERM ^ ;

/* Added only where it is missing, so that the step can run again over a
   database that already has it. */
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS
                  WHERE RDB$RELATION_NAME = 'TJRASCHOD' AND RDB$FIELD_NAME = 'FDESK')) THEN
    EXECUTE STATEMENT 'ALTER TABLE TJRASCHOD ADD FDESK VARCHAR(100)';
END^

CREATE TRIGGER TJRASCHOD_DESK FOR TJRASCHOD
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.FDESK IS NULL) THEN
    NEW.FDESK = RDB$GET_CONTEXT('USER_SESSION', 'DERADO7RE_DESK');
END^

SET TERM ; ^
