/*
 * Creates the catalogue's four tables and their indexes by running one SQL script on the given
 * connection.
 */
#include "catalogue/schema.h"

namespace zenvor {

void CreateCatalogueSchema(sqlite::Connection& connection) {
    // Plain CREATE without IF NOT EXISTS, so a database that already has one of these tables makes
    // the script fail. The script opens no transaction of its own.
    connection.execute(R"sql(
        CREATE TABLE iller (
            id INTEGER PRIMARY KEY,
            il_adi TEXT NOT NULL
        );
        CREATE TABLE ilceler (
            id INTEGER NOT NULL UNIQUE,
            il_id INTEGER NOT NULL REFERENCES iller(id),
            ilce_adi TEXT NOT NULL
        );
        CREATE INDEX ilceler_il_id ON ilceler(il_id);
        CREATE TABLE testler (
            id INTEGER PRIMARY KEY,
            test_no INTEGER,
            sinif TEXT,
            test_adi TEXT,
            unite_adi TEXT,
            kitap_adi TEXT,
            brans TEXT,
            cevaplar TEXT
        );
        CREATE INDEX testler_test_no ON testler(test_no);
        CREATE INDEX testler_kitap ON testler(kitap_adi);
        CREATE TABLE ayarlar (
            tarih TEXT
        );
    )sql");
}

}  // namespace zenvor
