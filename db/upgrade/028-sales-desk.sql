/*
 * Upgrade step 28: each sale's journal row keeps the desk that saved it, so
 * that a desk's Z report purges its own unposted sales only: never another
 * desk's sale while that desk prints its receipt, nor its deferred sales.
 * The desk comes from the saving connection's session (the program names
 * it at connect). Rows saved before the step keep no desk: no Z on a server
 * purges them.
 */

ALTER TABLE TJRASCHOD ADD FDESK VARCHAR(100);

SET TERM ^ ;

CREATE TRIGGER TJRASCHOD_DESK FOR TJRASCHOD
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.FDESK IS NULL) THEN
    NEW.FDESK = RDB$GET_CONTEXT('USER_SESSION', 'DERADO7RE_DESK');
END^

SET TERM ; ^
