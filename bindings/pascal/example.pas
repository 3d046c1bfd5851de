{ A host's first lines: list the endpoints, open the system's default devices, set and read a
  few controls, read every control by its name, and close, writing back what the card held
  when it was opened. }
program example;

{$IFDEF FPC}{$MODE DELPHI}{$ENDIF}

uses
  SysUtils, TavinSound;

var
  Device: TTavinDevice;
  Card: TTavinSoundCard;
  Control, Value: string;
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
    { Every control of the card by its name, including those this unit has no property for. }
    for Control in Card.ControlNames do
    begin
      try
        case Card.ControlKind(Control) of
          tckVolume: Value := IntToStr(Card.Volumes[Control]) + ' %';
          tckSwitch: Value := BoolToStr(Card.Switches[Control], True);
          tckLevel: Value := FormatFloat('+0.0;-0.0', Card.Levels[Control]) + ' dB';
          tckBoost: Value := IntToStr(Card.Boosts[Control]) + ' dB';
        end;
      except
        on E: ETavinSound do
          if E.Status = StatusNoControl then
            Value := 'not on these devices'
          else
            raise;
      end;
      WriteLn(Control, ': ', Value);
    end;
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
