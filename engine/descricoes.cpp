/*
 * Maps an error number to its Portuguese text through a single table that joins the runtime's
 * numbers below 100 with the engine's numbers in the 3000s. The two ranges never overlap, so one
 * lookup serves both kinds of error. The table is built on the first call and only read
 * afterwards. A number the table lacks gets one generic sentence, never an empty text. The keys
 * are the named constants of the engine's error list, so a number added there has no text of its
 * own until an entry is added here.
 */
#include "engine/descricoes.h"

#include "engine/constantes.h"

#include <QHash>

namespace Motor {

// Takes any long, including zero and negative numbers, and always returns a non-empty text: the
// table's entry when the number is listed, the fallback sentence otherwise.
QString DescricaoErro(long numero) {
    // As a function-local static, the table is built once, on the first call, even when several
    // threads make that first call together; every later call only reads it. Each key appears
    // once, so no entry overwrites another. A number that two constants share also shares one
    // text: 3372 (SemChavePrimaria, also IndiceNaoExiste) gives the index text, and 3381
    // (CampoNaoExiste, also IndiceInvalido) gives the field text, whichever name raised it.
    static const QHash<long, QString> descricoes = {
        // the runtime's own errors
        {Erro::ArgumentoInvalido, QStringLiteral("Chamada de procedimento ou argumento inválido")},
        {Erro::EstouroNumerico, QStringLiteral("Estouro")},
        {Erro::Memoria, QStringLiteral("Memória insuficiente")},
        {Erro::Subscrito, QStringLiteral("Subscrito fora do intervalo")},
        {Erro::DivisaoPorZero, QStringLiteral("Divisão por zero")},
        {Erro::TiposIncompativeis, QStringLiteral("Tipos incompatíveis")},
        {Erro::PermissaoNegada, QStringLiteral("Permissão negada")},
        {Erro::AcessoCaminho, QStringLiteral("Erro de acesso ao caminho/arquivo")},
        {Erro::ObjetoNaoDefinido,
         QStringLiteral("Variável de objeto ou variável do bloco With não definida")},
        {Erro::UsoInvalidoNull, QStringLiteral("Uso inválido de Null")},
        {Erro::ArgumentoInvalidoMotor, QStringLiteral("Argumento inválido.")},
        // the engine's
        {Erro::TabelaEmUso,
         QStringLiteral("A tabela está aberta exclusivamente por outro usuário ou já está aberta através da "
                        "interface do usuário e não pode ser manipulada através de programação.")},
        {Erro::TabelaJaExiste, QStringLiteral("A tabela já existe.")},
        {Erro::ObjetoNaoEncontradoServidor,
         QStringLiteral(
             "O mecanismo de banco de dados Microsoft Jet não pôde encontrar o objeto. Certifique-se "
             "de que o objeto existe e de que você digitou o nome e o caminho corretamente.")},
        {Erro::NomeJaExiste, QStringLiteral("O objeto já existe.")},
        {Erro::UpdateSemEdit, QStringLiteral("Update ou CancelUpdate sem AddNew ou Edit.")},
        {Erro::SemRegistroAtual, QStringLiteral("Nenhum registro atual.")},
        {Erro::ChaveDuplicada,
         QStringLiteral(
             "As alterações solicitadas na tabela não foram bem-sucedidas porque criariam valores "
             "duplicados no índice, chave primária ou relacionamento. Altere os dados no campo ou "
             "campos que contêm dados duplicados, remova o índice ou redefina o índice para permitir "
             "entradas duplicadas e tente novamente.")},
        {Erro::ArquivoNaoEncontrado, QStringLiteral("Não foi possível localizar o arquivo.")},
        {Erro::SomenteLeitura,
         QStringLiteral("Não é possível atualizar. Banco de dados ou objeto somente leitura.")},
        {Erro::SenhaInvalida, QStringLiteral("Senha inválida.")},
        {Erro::DiscoOuRede, QStringLiteral("Erro de disco ou de rede.")},
        {Erro::ArquivoEmUso, QStringLiteral("Não foi possível usar o arquivo; ele já está em uso.")},
        {Erro::NaoEBancoDeDados,
         QStringLiteral("Não é possível abrir o arquivo. Ele não é um banco de dados ou está corrompido.")},
        {Erro::PoucosParametros, QStringLiteral("Parâmetros insuficientes.")},
        {Erro::SintaxeExpressao, QStringLiteral("Erro de sintaxe na expressão de consulta.")},
        {Erro::ConsultaComplexa, QStringLiteral("Consulta muito complexa.")},
        {Erro::ObjetoNaoEncontrado,
         QStringLiteral("O mecanismo de banco de dados não pôde encontrar a tabela ou consulta de entrada. "
                        "Certifique-se de que ela existe e de que seu nome está digitado corretamente.")},
        {Erro::InstrucaoInvalida,
         QStringLiteral(
             "Instrução SQL inválida; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' ou 'UPDATE' esperado.")},
        {Erro::SintaxeInsert, QStringLiteral("Erro de sintaxe na instrução INSERT INTO.")},
        {Erro::SintaxeUpdate, QStringLiteral("Erro de sintaxe na instrução UPDATE.")},
        {Erro::OdbcFalhou, QStringLiteral("ODBC--call failed.")},
        {Erro::OdbcConexaoFalhou, QStringLiteral("ODBC--connection failed.")},
        {Erro::TextoLongoDemais,
         QStringLiteral("O campo é pequeno demais para aceitar a quantidade de dados que você "
                        "tentou adicionar. Tente inserir ou colar menos dados.")},
        {Erro::CampoDefinidoMaisDeUmaVez, QStringLiteral("Campo definido mais de uma vez.")},
        {Erro::TabelaBloqueada,
         QStringLiteral(
             "O mecanismo de banco de dados não pôde bloquear a tabela porque ela já está em uso por "
             "outra pessoa ou outro processo.")},
        {Erro::RegistroBloqueado, QStringLiteral("Não foi possível atualizar; bloqueado no momento.")},
        {Erro::OperacaoInvalida, QStringLiteral("Operação inválida.")},
        {Erro::BloqueadoPorOutro,
         QStringLiteral(
             "Não foi possível atualizar; bloqueado no momento pelo usuário em outro computador.")},
        {Erro::BancoBloqueado,
         QStringLiteral("Não foi possível bloquear a tabela; ela está em uso por outro usuário.")},
        {Erro::ItemNaoEncontrado, QStringLiteral("Item não encontrado nesta coleção.")},
        {Erro::CampoParteDeIndice,
         QStringLiteral(
             "Não é possível excluir um campo que faz parte de um índice ou é necessário ao sistema.")},
        {Erro::TipoCampoInvalido, QStringLiteral("Tipo de dados de campo inválido.")},
        {Erro::SemCampos,
         QStringLiteral("Nenhum campo definido - não é possível acrescentar TableDef ou Index.")},
        {Erro::ChavePrimariaJaExiste, QStringLiteral("Chave primária já existe.")},
        {Erro::IndiceJaDefinido, QStringLiteral("O índice já existe.")},
        {Erro::SintaxeCreateTable, QStringLiteral("Erro de sintaxe na instrução CREATE TABLE.")},
        {Erro::SintaxeAlterTable, QStringLiteral("Erro de sintaxe na instrução ALTER TABLE.")},
        {Erro::SintaxeDropTable, QStringLiteral("Erro de sintaxe na instrução DROP TABLE ou DROP INDEX.")},
        {Erro::CampoObrigatorio, QStringLiteral("O campo não pode conter um valor nulo.")},
        {Erro::ComprimentoZero, QStringLiteral("O campo não pode ser uma seqüência de comprimento zero.")},
        {Erro::FormatoNaoReconhecido, QStringLiteral("Formato de banco de dados não reconhecido.")},
        {Erro::AbertoExclusivo,
         QStringLiteral(
             "Você tentou abrir um banco de dados que já está aberto exclusivamente por outro usuário.")},
        {Erro::ObjetoInexistente, QStringLiteral("Não foi possível encontrar a tabela ou a restrição.")},
        {Erro::SemChavePrimaria, QStringLiteral("Índice inexistente na tabela.")},
        {Erro::IndiceJaExiste, QStringLiteral("A tabela já possui um índice com esse nome.")},
        {Erro::TabelaNaoExiste, QStringLiteral("A tabela não existe.")},
        {Erro::CampoJaExiste, QStringLiteral("O campo já existe na tabela.")},
        {Erro::CampoNaoExiste, QStringLiteral("Não há um campo com esse nome na tabela.")},
        {Erro::ConversaoDeTipo, QStringLiteral("Erro de conversão de tipo de dados.")},
        {Erro::TipoIncompativel, QStringLiteral("Tipo de dados incompatível na expressão de critério.")},
        {Erro::EstouroCampoNumerico, QStringLiteral("Estouro de campo numérico.")},
        {Erro::RegistroExcluido, QStringLiteral("O registro foi excluído.")},
        {Erro::SemIndiceAtual, QStringLiteral("Operação inválida sem um índice atual.")},
        {Erro::CampoNaoAtualizavel, QStringLiteral("O campo não pode ser atualizado.")},
        {Erro::ObjetoInvalido, QStringLiteral("Objeto inválido ou não mais definido.")},
        {Erro::SemPermissao,
         QStringLiteral(
             "O mecanismo de banco de dados não pode abrir o arquivo. Ele já está aberto exclusivamente "
             "por outro usuário ou você precisa de permissão para exibir seus dados.")},
        {Erro::SenhaEmModoCompartilhado,
         QStringLiteral("Não é possível alterar a senha em um banco de dados aberto no modo compartilhado.")},
        {Erro::BancoJaExiste, QStringLiteral("O banco de dados já existe.")},
        {Erro::FuncaoNaoDefinida, QStringLiteral("Função não definida na expressão.")},
        {Erro::SelectEmExecute, QStringLiteral("Não é possível executar uma consulta seleção.")},
        {Erro::SemTransacao,
         QStringLiteral("Você tentou confirmar ou reverter uma transação sem antes iniciá-la.")},
        {Erro::NaoSuportadoEmTransacao, QStringLiteral("Operação não suportada em transações.")},
    };
    // One hashed lookup. For 3022 (ChaveDuplicada) it finds the long duplicate-value text. For
    // 3001 it finds the engine's short "Argumento inválido.", which stays separate from the
    // runtime's text for 5.
    auto it = descricoes.find(numero);
    // Dereferencing the iterator yields the stored text, and returning it by value hands the
    // caller a QString of its own.
    if (it != descricoes.end()) return *it;
    // Any number absent from the table, such as 0 or 3000, ends here, so a caller never has to
    // check for an empty description.
    return QStringLiteral("Erro definido pelo aplicativo ou pelo objeto.");
}

}  // namespace Motor
