// The SQL Server side against the PostgreSQL test server (being written).
