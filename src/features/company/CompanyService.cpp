/*
 * Fetches companies and branches and creates companies through the shared API client, and hands
 * the JSON of each answer to the readers in Records.
 */
#include "features/company/CompanyService.h"

#include "api/JsonText.h"

namespace tarnvale::company {

QCoro::Task<std::vector<Company>> CompanyService::companies()
{
    const api::ApiResponse r = co_await api::guarded(m_client.get(QStringLiteral("/mobile/companies")));
    co_return readCompanies(r.json);
}

// The id is taken by value: the coroutine keeps its own copy while it waits for the answer.
QCoro::Task<std::vector<Branch>> CompanyService::branches(QString companyId)
{
    const api::ApiClient::Query query{{QStringLiteral("companyId"), companyId}};
    const api::ApiResponse r = co_await api::guarded(m_client.get(QStringLiteral("/mobile/branches"), query));
    co_return readBranches(r.json);
}

QCoro::Task<Company> CompanyService::createCompany(QString name)
{
    const QByteArray body = api::jsonObject({{QStringLiteral("name"), name}});
    const api::ApiResponse r = co_await api::guarded(m_client.post(QStringLiteral("/company"), body));
    co_return readCompany(r.json);
}

} // namespace tarnvale::company
