{ A host's first lines: list the endpoints, open the system's default devices, set and read a
  few controls, and close, writing back what the card held when it was opened. }
program example;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  SysUtils, TavinSound;

var
  Device: TTavinDevice;
  Card: TTavinSoundCard;
begin
  for Device in TavinPlaybackDevices do
    WriteLn('playback #', Device.Index, ': ', Device.Name);

  Card := TTavinSoundCard.OpenDefaults(True);
  try
    WriteLn('opened: ', Card.PlaybackName, ' / ', Card.MicName);
    Card.MasterVolume := 50; { percent }
    Card.Bass := 3.5;        { decibels }
    WriteLn('master ', Card.MasterVolume, ' %, muted: ', Card.MasterMute,
      ', bass ', FormatFloat('+0.0;-0.0', Card.Bass), ' dB');
    try
      Card.MicBoost := True;
    except
      on E: ETavinSound do
        if E.Status = StatusNoControl then
          WriteLn('this microphone has no boost switch')
        else
          raise;
    end;
  finally
    Card.Free; { closes, writing back what the card held }
  end;
end.
