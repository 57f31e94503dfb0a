// warehouses
