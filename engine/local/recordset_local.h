#pragma once
// Recordsets of the local engine.
//
// The rows are read when the recordset opens (and again by Requery), so no read transaction stays
// open while the caller works: each statement the caller runs meanwhile commits at once, and other
// processes are never held up by an open recordset.
//   snapshot   every value read at open; never updatable
//   dynaset    every value read at open, with the rowid of its table when the statement reads one
//              table without grouping, joins or DISTINCT (then updatable); Edit re-reads the row
//   table      the table's rowids in the order of the current index; values read on demand;
//              Index/Seek; RecordCount is the table's count
// RecordCount of snapshots and dynasets counts the records visited until the last one is reached.
// The rows read at open may take at most the engine's dbMemoriaMaximaRecordset megabytes (1024
// unless set): a result that does not fit ends the open (or Requery) with error 7, out of memory.

#include "engine/local/esquema/catalogo.h"
#include "engine/objetos.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

namespace Motor::Local {

class BancoLocal;
class CamposRecordset;
class UsoTabela;

struct ColunaRecordset {
    QString nome;
    int tipo = dbText;
    long tamanho = 0;
    // The table column behind it, when the recordset can write it.
    std::optional<DefinicaoCampo> campoTabela;
    QString tabelaOrigem;     // the table SQLite says the column comes from, when it is one
    QString nomeQualificado;  // TABLE.FIELD when two fields of a join share a name
};

class RecordsetLocal : public Recordset, public std::enable_shared_from_this<RecordsetLocal> {
public:
    // Opens a recordset on SQLite SQL already translated. tabela: the table it can update (empty:
    // read-only). For dbOpenTable, sql is ignored and the rows come from the table. colunasData:
    // computed columns that are Date fields (Traducao::colunasData); other computed columns take
    // the type of their first value. valores: bound to ?1, ?2, ... of sql (Traducao::parametros).
    static std::shared_ptr<RecordsetLocal> Abrir(std::shared_ptr<BancoLocal> banco, const QString& nome,
                                                 int tipo, const QString& sql, const QString& tabela,
                                                 bool somenteLeitura, const QStringList& colunasData = {},
                                                 std::vector<QVariant> valores = {});
    RecordsetLocal(std::shared_ptr<BancoLocal> banco, QString nome, int tipo, QString sql, QString tabela,
                   bool somenteLeitura);
    ~RecordsetLocal() override;

    QString Name() const override { return nome_; }
    int Type() const override { return tipo_; }
    bool Updatable() const override;
    bool Eof() const override;
    bool Bof() const override;
    void MoveFirst() override;
    void MoveLast() override;
    void MoveNext() override;
    void MovePrevious() override;
    long RecordCount() const override;
    Colecao<Field>& Fields() override;
    QString Index() const override { return indice_; }
    void setIndex(const QString& nome) override;
    void Seek(const QString& comparacao, const std::vector<QVariant>& chaves) override;
    bool NoMatch() const override { return semCorrespondencia_; }
    void Edit() override;
    void AddNew() override;
    void Update() override;
    void CancelUpdate() override;
    void Delete() override;
    void Requery() override;
    void Close() override;

    // Used by the fields.
    const std::vector<ColunaRecordset>& Colunas() const { return colunas_; }
    QVariant ValorDaColuna(int coluna);
    void DefinirValorDaColuna(int coluna, const QVariant& valor);
    void ExigirAberto() const;

private:
    enum class Edicao { Nenhuma, Editando, Adicionando };
    struct Linha {
        long long rowid = 0;
        std::vector<QVariant> valores;  // raw SQLite values; empty until read (table-type)
        bool carregada = false;
        bool excluida = false;
    };

    void Carregar();
    void CarregarTabela();
    void CarregarLinha(Linha& linha);
    // A result past the engine's memory limit (dbMemoriaMaximaRecordset): error 7.
    [[noreturn]] void FalharSemMemoria();
    Linha& LinhaAtual();
    void Visitar();
    void PularExcluidas(int direcao);
    QString SqlDaOrdemDoIndice() const;
    void ExigirAtualizavel() const;
    void ExigirRegistroAtual();
    long Posicao(long long rowid);
    long Contagem() const;
    BancoLocal& Banco() const;

    std::weak_ptr<BancoLocal> banco_;
    QString nome_;
    int tipo_;
    QString sql_;
    std::vector<QVariant> valores_;
    QString tabela_;
    bool somenteLeitura_;
    bool aberto_ = true;

    std::vector<ColunaRecordset> colunas_;
    std::vector<Linha> linhas_;
    long posicao_ = 0;         // -1 BOF, linhas_.size() EOF
    long maiorVisitada_ = -1;  // for RecordCount
    bool chegouAoFim_ = false;
    bool semCorrespondencia_ = false;

    QString indice_;
    QStringList camposIndice_;
    QHash<qlonglong, long> posicoes_;  // rowid -> row, built on the first Seek

    Edicao edicao_ = Edicao::Nenhuma;
    std::vector<QVariant> valoresEdicao_;
    std::vector<bool> alterados_;

    QStringList colunasData_;
    std::unique_ptr<CamposRecordset> campos_;
    // The table it reads, held in use while it is open (esquema_local.h).
    std::unique_ptr<UsoTabela> usoTabela_;
};

}  // namespace Motor::Local
