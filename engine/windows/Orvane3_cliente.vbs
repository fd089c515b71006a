' A script client of the registered Orvane3.dll, run with: wine cscript //nologo Orvane3_cliente.vbs
' Objects by every ProgID, every method a script can call, out-values into script variables, and
' the usual script errors. cscript ends with 0 even after a script error, so the script counts
' its failures and ends with 1 itself.
Option Explicit
Dim fallos : fallos = 0

Sub Comprobar(ok, texto)
  If Not ok Then
    WScript.Echo "FALLO: " & texto
    fallos = fallos + 1
  End If
End Sub

Dim nombre, objeto
For Each nombre In Array("Orvane3.Terreno", "Orvane3.Terreno.1", "Orvane3.LucesManager", "Orvane3.LucesManager.1")
  Set objeto = CreateObject(nombre)
  Comprobar IsObject(objeto), "CreateObject " & nombre
Next

Dim luces, terreno
Set luces = CreateObject("Orvane3.LucesManager")
Set terreno = CreateObject("Orvane3.Terreno")
Comprobar TypeName(luces) = "ILucesManager", "TypeName " & TypeName(luces)

' Without a map every light fails: a script has no array of longs to give Iniciar.
Dim id : id = luces.Crear(5, 6, 200, 100, 50, 3, 255, 1, 0, 24)
Comprobar id = 0, "Crear sin mapa devuelve 0"
Comprobar luces.Count = 0, "Count"
Comprobar luces.Find(7) = -1, "Find"
Comprobar luces.Check(7) = 0, "Check"
luces.Iterador_Iniciar
Comprobar luces.Iterar = 0, "Iterar"
luces.Remove_All
Comprobar luces.NeedUpdateLights = 1, "NeedUpdateLights tras Remove_All"
luces.Actualizar
luces.LightsUpdated
Comprobar luces.NeedUpdateLights = 0, "LightsUpdated"
luces.MapUpdated
Comprobar luces.NeedUpdateMap = 0, "NeedUpdateMap"
luces.SetFraccionDia 12
luces.PreProcesar 16.5
luces.Move 1, 2, 3, 4, 5
luces.MovePixel 0, 10, 20
luces.Quitar 1

' Out-values through script variables (VT_BYREF|VT_VARIANT), typed as declared.
Dim r, g, b
r = "antes" : g = 1.5 : b = Empty
luces.Get_Color 1, r, g, b
Comprobar TypeName(r) = "Byte" And TypeName(g) = "Byte" And TypeName(b) = "Byte", "Get_Color: " & TypeName(r) & " " & TypeName(g) & " " & TypeName(b)
Dim x, y, rr, gg, bb, radio, brillo, tipo, inicio, fin, rtn, px, py
rtn = luces.Get_Light(1, x, y, rr, gg, bb, radio, brillo, tipo, inicio, fin)
Comprobar rtn = 0 And TypeName(rtn) = "Byte", "Get_Light de una luz que no existe"
Comprobar TypeName(tipo) = "Integer" And TypeName(x) = "Byte", "Get_Light: " & TypeName(tipo) & " " & TypeName(x)
rtn = luces.Get_Light_Ext(1, x, y, rr, gg, bb, radio, brillo, tipo, inicio, fin, px, py)
Comprobar rtn = 0 And TypeName(px) = "Integer" And TypeName(py) = "Integer", "Get_Light_Ext: " & TypeName(px)

' Errors: each call alone under On Error Resume Next (this VBScript has no Execute).
' A script value is no array: the calls that take one are refused as a type mismatch.
Dim mapa : mapa = 0
On Error Resume Next
terreno.IniciarColores 0, 0, 0, 0, 0, 0, 0, 0
Comprobar Err.Number = 13, "IniciarColores sin arrays: " & Err.Number : Err.Clear
luces.Iniciar 4, 0, 16
Comprobar Err.Number = 13, "Iniciar con un numero: " & Err.Number : Err.Clear
luces.Iniciar 4, mapa, 16
Comprobar Err.Number = 13, "Iniciar con una variable: " & Err.Number : Err.Clear
luces.NoExiste
Comprobar Err.Number = 438, "metodo que no existe: " & Err.Number : Err.Clear
luces.Recalcular 1, 2, 3
Comprobar Err.Number = 438, "Recalcular es de Terreno: " & Err.Number : Err.Clear
luces.Quitar 1, 2
Comprobar Err.Number = 450, "argumentos de mas: " & Err.Number : Err.Clear
luces.Move 1, 2
Comprobar Err.Number = 450, "argumentos de menos: " & Err.Number : Err.Clear
luces.Crear 300, 6, 200, 100, 50, 3, 255, 1, 0, 24
Comprobar Err.Number = 6, "un byte desbordado: " & Err.Number : Err.Clear
luces.Move 1, 2, 3, 40000, 5
Comprobar Err.Number = 6, "un short desbordado: " & Err.Number : Err.Clear
On Error GoTo 0

If fallos = 0 Then
  WScript.Echo "OK"
  WScript.Quit 0
Else
  WScript.Echo fallos & " FALLOS"
  WScript.Quit 1
End If
