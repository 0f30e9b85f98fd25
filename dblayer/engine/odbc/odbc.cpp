// Placeholder until the ODBC path lands.
