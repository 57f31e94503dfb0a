/*
 * Upgrade step 17: the sale and receipt lines by name.
 * The operations register's "Товар" title walks the lines in name order
 * instead of sorting a year of them; equal names are ordered by their keys as
 * they are read (the name with the key would exceed an index key).
 */

CREATE INDEX IDX_TDDRASCHOD_DESCR ON TDDRASCHOD (FDESCR);
CREATE INDEX IDX_TDDPRICHOD_DESCR ON TDDPRICHOD (FDESCR);
