#include "shop/cena.hpp"

#include "shop/shop_tables.hpp"

namespace shop {

template <int N>
void cena<N>::showPrice()
{
    const ShopRow& row = kShopRows[N];
    if (g().kolvokriptonit < row.price)
        setLook(row.unaffordable);
    else if (nazatie == 1)
        setLook(row.pressed);
    else
        setLook(row.normal);
}

template <int N>
void cena<N>::create()
{
    nazatie = 0;
    showPrice();
}

template <int N>
void cena<N>::frame()
{
    showPrice();
}

template <int N>
void cena<N>::press()
{
    nazatie = 1;
    g().info = 0;
}

template <int N>
void cena<N>::release()
{
    nazatie = 0;
    const ShopRow& row = kShopRows[N];
    // Balances are whole: above the price less a half means at least the price.
    if (g().kolvokriptonit > row.price - 0.5) {
        g().kolvokriptonit -= row.price;
        g().*row.count += 1;
    }
}

// The pressed look comes back with the frame: it lasts until the next release over it.
template <int N>
void cena<N>::leave()
{
    setLook(kShopRows[N].normal);
}

template class cena<1>;
template class cena<2>;
template class cena<3>;

}  // namespace shop
