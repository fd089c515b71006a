' The updater's window Form1: its displays in the order they are stored, each with its place in
' the window (left, top in twips; tabindex) and its stored values. Keys not given take the
' control's defaults.
Begin Caption porcentaje
   left = 2040
   top = 3050
   tabindex = 3
   _extentx = 873
   _extenty = 661
   caption = "100%"
   BeginProperty font
      Name = "MS Sans Serif"
      Size = 8.25
      Weight = 400
      Charset = 0
      Italic = False
      Underline = False
      Strikethrough = False
   EndProperty
End
Begin Caption velocidad
   left = 720
   top = 3450
   tabindex = 1
   tabstop = False
   _extentx = 2275
   _extenty = 397
   caption = "Velocidad: 0 kb/s"
   BeginProperty font
      Name = "MS Sans Serif"
      Size = 8.25
      Weight = 400
      Charset = 0
      Italic = False
      Underline = False
      Strikethrough = False
   EndProperty
   autosize = True
End
Begin Caption estado
   left = 480
   top = 2160
   tabindex = 0
   _extentx = 6588
   _extenty = 1296
   caption = "Buscando actualizaciones"
   BeginProperty font
      Name = "MS Sans Serif"
      Size = 9.75
      Weight = 400
      Charset = 0
      Italic = False
      Underline = False
      Strikethrough = False
   EndProperty
   captionaligmend = 1
End
Begin Caption barra
   left = 720
   top = 3110
   tabindex = 2
   _extentx = 5530
   _extenty = 450
   caption = ""
   BeginProperty font
      Name = "MS Sans Serif"
      Size = 8.25
      Weight = 400
      Charset = 0
      Italic = False
      Underline = False
      Strikethrough = False
   EndProperty
   captiongradientstart = 33023
   captiongradientends = 4210816
   captiongradientchangecolor = True
   captiongradienttyp = 2
End
