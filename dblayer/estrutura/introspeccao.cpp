// Schema lookups on the open database's table definitions (in the SQL Server dialect, the local
// links, which carry the server table's columns and indexes). Every failure is a plain "no".

#include "dblayer/camada_basedados.h"

#include <limits>

namespace {

Motor::FieldPtr BuscarCampo(const Motor::DatabasePtr& banco, const QString& tabela, const QString& campo) {
    return banco->TableDefs().Item(tabela)->Fields().Item(campo);
}

Motor::IndexPtr BuscarIndice(const Motor::DatabasePtr& banco, const QString& tabela, const QString& indice) {
    return banco->TableDefs().Item(tabela)->Indexes().Item(indice);
}

}  // namespace

bool Camada_BaseDados::Existe_Campo(const QString& vTabela, const QString& vCampo) {
    if (!BancoDados) return false;
    try {
        return BuscarCampo(BancoDados, vTabela, vCampo) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

bool Camada_BaseDados::Existe_Indice(const QString& vTabela, const QString& vIndice) {
    if (!BancoDados) return false;
    try {
        return BuscarIndice(BancoDados, vTabela, vIndice) != nullptr;
    } catch (const std::exception&) {
        return false;
    }
}

bool Camada_BaseDados::Existe_Indice_PrimarioExclusivo(const QString& vTabela, const QString& vIndice) {
    if (!BancoDados) return false;
    try {
        const auto indice = BuscarIndice(BancoDados, vTabela, vIndice);
        return indice && indice->Primary() && indice->Unique();
    } catch (const std::exception&) {
        return false;
    }
}

qint32 Camada_BaseDados::Tipo_Campo_Tabela(const QString& vTabela, const QString& vCampo) {
    if (!BancoDados) return 0;
    try {
        const auto campo = BuscarCampo(BancoDados, vTabela, vCampo);
        return campo ? campo->Type() : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

qint16 Camada_BaseDados::Tamanho_Campo(const QString& vTabela, const QString& vCampo) {
    if (!BancoDados) return 0;
    try {
        const auto campo = BuscarCampo(BancoDados, vTabela, vCampo);
        if (!campo) return 0;
        const long tamanho = campo->Size();
        // A size beyond 16 bits overflows the ERP's integer: no answer, as for any other failure.
        if (tamanho < std::numeric_limits<qint16>::min() || tamanho > std::numeric_limits<qint16>::max())
            return 0;
        return static_cast<qint16>(tamanho);
    } catch (const std::exception&) {
        return 0;
    }
}
