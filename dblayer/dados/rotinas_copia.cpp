// Copying a table's structure and a row's field values between databases of the engine.

#include "dblayer/dados/rotinas_copia.h"

#include <QFile>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace Rotinas {

namespace {

struct CampoNotado {
    QString nome;
    int tipo = 0;
    long tamanho = 0;
    long atributos = 0;
    QString valorPadrao;
    bool permiteVazio = false;
};

struct IndiceNotado {
    QString nome;
    QStringList campos;
    bool unico = false;
    bool primario = false;
};

// The field of that name in any case: the one at the same position first, then the first in order.
Motor::FieldPtr CampoDeMesmoNome(Motor::Colecao<Motor::Field>& campos, int posicao, const QString& nome) {
    if (posicao < campos.Count()) {
        Motor::FieldPtr campo = campos.Item(posicao);
        if (campo->Name().compare(nome, Qt::CaseInsensitive) == 0) return campo;
    }
    for (int i = 0; i < campos.Count(); ++i) {
        Motor::FieldPtr campo = campos.Item(i);
        if (campo->Name().compare(nome, Qt::CaseInsensitive) == 0) return campo;
    }
    return nullptr;
}

// A list names a field when it holds ",NAME," with the name in capitals; the search itself tells
// case apart, so a list written in lower case names nothing.
bool Listado(const QString& lista, const QString& nomeCampo) {
    return lista.contains(QStringLiteral(",") + nomeCampo.toUpper() + QStringLiteral(","), Qt::CaseSensitive);
}

// Two database objects on one file (or the same object). The file itself, device and inode, tells:
// a second path to it (a bind mount, a hard link, the share's own name) resolves to another text.
bool MesmoBanco(const Motor::DatabasePtr& a, const Motor::DatabasePtr& b) {
    if (a == b) return true;
    std::error_code erro;
    const bool mesmo = std::filesystem::equivalent(QFile::encodeName(a->Name()).toStdString(),
                                                   QFile::encodeName(b->Name()).toStdString(), erro);
    return mesmo && !erro;
}

}  // namespace

bool CopiarEstruturaTabela(const Motor::DatabasePtr& vBancoOrigem, const Motor::DatabasePtr& vBancoDestino,
                           const QString& vTabelaOrigem, QString& vTabelaDestino, bool vCopiarIndices) {
    if (!vBancoOrigem || !vBancoDestino) return false;
    try {
        // Everything is read from the source before anything of the target is touched, so a source
        // that cannot be read never costs the target its table.
        Motor::TableDefPtr origem = vBancoOrigem->TableDefs().Item(vTabelaOrigem);
        std::vector<CampoNotado> campos;
        Motor::Colecao<Motor::Field>& camposOrigem = origem->Fields();
        for (int i = 0; i < camposOrigem.Count(); ++i) {
            const Motor::FieldPtr campo = camposOrigem.Item(i);
            CampoNotado notado;
            notado.nome = campo->Name();
            notado.tipo = campo->Type();
            notado.tamanho = campo->Size();
            notado.atributos = campo->Attributes();
            notado.valorPadrao = campo->DefaultValue();
            notado.permiteVazio = notado.tipo == Motor::dbText || notado.tipo == Motor::dbMemo
                                      ? true
                                      : campo->AllowZeroLength();
            campos.push_back(notado);
        }
        std::vector<IndiceNotado> indices;
        if (vCopiarIndices) {
            Motor::Colecao<Motor::Index>& indicesOrigem = origem->Indexes();
            for (int i = 0; i < indicesOrigem.Count(); ++i) {
                const Motor::IndexPtr indice = indicesOrigem.Item(i);
                indices.push_back({indice->Name(), indice->Fields(), indice->Unique(), indice->Primary()});
            }
        }

        // A table copied onto itself would be deleted before it is made again, empty: refused, the
        // table and its rows stay.
        if (MesmoBanco(vBancoOrigem, vBancoDestino) &&
            origem->Name().compare(vTabelaDestino, Qt::CaseInsensitive) == 0)
            return false;

        // A table of the target name as passed (the prefix included) gives way to the copy.
        Motor::Colecao<Motor::TableDef>& definicoes = vBancoDestino->TableDefs();
        for (int i = 0; i < definicoes.Count(); ++i) {
            const QString nome = definicoes.Item(i)->Name();
            if (nome.compare(vTabelaDestino, Qt::CaseInsensitive) == 0) {
                definicoes.Delete(nome);
                break;
            }
        }

        Motor::TableDefPtr nova = vBancoDestino->CreateTableDef();
        const qsizetype ponto = vTabelaDestino.indexOf(QLatin1Char('.'));
        if (ponto >= 0) vTabelaDestino = vTabelaDestino.mid(ponto + 1);
        nova->setName(vTabelaDestino);

        for (const CampoNotado& notado : campos) {
            Motor::FieldPtr campo = nova->CreateField(notado.nome, notado.tipo, notado.tamanho);
            campo->setAttributes(notado.atributos);
            if (notado.permiteVazio) campo->setAllowZeroLength(true);
            campo->setDefaultValue(notado.valorPadrao);
            nova->Fields().Append(campo);
        }
        for (const IndiceNotado& notado : indices) {
            Motor::IndexPtr indice = nova->CreateIndex(notado.nome);
            indice->setFields(notado.campos);
            indice->setUnique(notado.unico);
            indice->setPrimary(notado.primario);
            nova->Indexes().Append(indice);
        }
        definicoes.Append(nova);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool CopiarCamposRegistro(const Motor::RecordsetPtr& vRegistroOrigem,
                          const Motor::RecordsetPtr& vRegistroDestino, const QString& vCamposExcluidos,
                          const QString& vCamposZerados) {
    if (!vRegistroOrigem || !vRegistroDestino) return false;
    try {
        Motor::Colecao<Motor::Field>& origem = vRegistroOrigem->Fields();
        Motor::Colecao<Motor::Field>& destino = vRegistroDestino->Fields();
        const int quantosOrigem = origem.Count();
        const int quantosDestino = destino.Count();
        const QVariant zero(0);

        if (quantosOrigem < quantosDestino) {
            for (int i = 0; i < quantosOrigem; ++i) {
                const Motor::FieldPtr campo = origem.Item(i);
                const QString nome = campo->Name();
                if (!Listado(vCamposExcluidos, nome)) {
                    if (Motor::FieldPtr alvo = CampoDeMesmoNome(destino, i, nome))
                        alvo->setValue(campo->Value());
                } else if (Listado(vCamposZerados, nome)) {
                    if (Motor::FieldPtr alvo = CampoDeMesmoNome(destino, i, nome)) alvo->setValue(zero);
                }
            }
        } else {
            for (int i = 0; i < quantosDestino; ++i) {
                const Motor::FieldPtr alvo = destino.Item(i);
                const QString nome = alvo->Name();
                if (!Listado(vCamposExcluidos, nome)) {
                    if (Motor::FieldPtr campo = CampoDeMesmoNome(origem, i, nome))
                        alvo->setValue(campo->Value());
                } else if (Listado(vCamposZerados, nome)) {
                    alvo->setValue(zero);
                }
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Rotinas
