                                                                      &&&&&&&&  
                                                                                
                                                            @@@@@@@@@@@@@@@@@   
                                                            \\\\\\\\\\\\\\\\\   
                                                            #################   
                                                            $$$$$$$$$$$$$$$$$   
                                                            œœœœœœœœœœœœœœœœœ   
                                                            õõõõõõõõõõõõõõõõõ   
                                                                                
                                                                                
                                   ;;;;;;;;;;;;;;;;;;;;;;;    tttttttt
                                   ;;;;;;;;;;;;;;;;;;;;;;;    tttttttt
                                   rrrrrrrpppppppkkkkkkkk               OOOOOOOO
                                   rrrrrrrpppppppkkkkkkkk               OOOOOOOO
  VVVVV WWWWW YYYYY ZZZZZ                         ûûûûû       LLLLLLLLLLL bbbbb 
  VVVVV WWWWW YYYYY ZZZZZ                         ûûûûû       LLLLLLLLLLL bbbbb 
  AAAAA BBBBB CCCCC DDDDD       SSSSSSSSSSS       ööööö       77777 88888 99999 
  AAAAA BBBBB CCCCC DDDDD       SSSSSSSSSSS       ööööö  uuuu 77777 88888 99999 
  EEEEE FFFFF RRRRR /////       SSSSSSSSSSS       xxxxx  uuuu 44444 55555 66666 
  EEEEE FFFFF RRRRR /////       SSSSSSSSSSS       xxxxx       44444 55555 66666 
            SSSSSSSSSSS       -----  dddd 11111 22222 33333 
            SSSSSSSSSSS       -----  dddd 11111 22222 33333 
  ***** aaaaa                                     +++++       00000 ..... NNNNN 
  ***** aaaaa                                     +++++       00000 ..... NNNNN 
                                                                                
